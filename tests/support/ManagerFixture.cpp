#include "tests/support/ManagerFixture.h"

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

}  // namespace lumo_test
