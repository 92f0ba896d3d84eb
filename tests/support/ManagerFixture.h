// A manager on the stand-in engine, for the tests of one concern each.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "manager/RtcManager.h"
#include "simengine/SimControl.h"
#include "tests/support/RecordingListener.h"  // Quoted()

namespace lumo_test {

using tessaro::lumo::RtcManager;

class ManagerTest : public ::testing::Test {
 protected:
  ManagerTest();
  ~ManagerTest() override;

  // Runs Init("logs", 1) on the manager and forgets the calls it made.
  void InitManager();
  // The engine-library calls since the last look, cleared afterwards.
  static std::vector<std::string> Calls();

  std::unique_ptr<RtcManager> manager;
};

// The engine-listener base of a manager, as the engine sees it.
OrvoRTCSdk::OrvoEngineEventListener* EngineSide(RtcManager& manager);

}  // namespace lumo_test
