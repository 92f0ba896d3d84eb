#include "tests/support/ManagerFixture.h"

#include <cstdio>

namespace lumo_test {

ManagerTest::ManagerTest() {
  simengine::Reset();
  manager = std::make_unique<RtcManager>();
}

ManagerTest::~ManagerTest() {
  manager.reset();
  simengine::Reset();
}

void ManagerTest::InitManager() {
  manager->Init("logs", 1);
  simengine::TakeTrace();
}

std::vector<std::string> ManagerTest::Calls() { return simengine::TakeTrace(); }

OrvoRTCSdk::OrvoEngineEventListener* EngineSide(RtcManager& manager) {
  return static_cast<OrvoRTCSdk::OrvoEngineEventListener*>(&manager);
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c > 0x7e) {
      char buffer[5];
      std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace lumo_test
