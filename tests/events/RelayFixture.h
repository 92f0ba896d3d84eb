// A manager on the stand-in engine with a recording host listener, for the relay
// tests. Relays need no Init: the tests call the manager's engine side directly,
// as the engine would.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/ManagerFixture.h"
#include "tests/support/RecordingListener.h"

namespace lumo_test {

using Engine = OrvoRTCSdk::OrvoEngineEventListener;

class RelayTest : public ManagerTest {
 protected:
  Engine& EngineCalls() { return *EngineSide(*manager); }

  std::shared_ptr<RecordingListener> host = std::make_shared<RecordingListener>();
};

// One engine event and what the host must hear of it, one line per call.
struct EventCase {
  const char* name;
  void (*fire)(Engine& engine);
  std::vector<std::string> heard;
};

inline void PrintTo(const EventCase& event, std::ostream* out) { *out << event.name; }

// The test name of a case with a `name` field.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& test) {
  return test.param.name;
}

}  // namespace lumo_test
