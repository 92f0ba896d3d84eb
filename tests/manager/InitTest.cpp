#include <algorithm>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/AllocationFailure.h"
#include "tests/support/ManagerFixture.h"

namespace lumo_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

const std::string kCreate = "OrvoEngine::Create(" + Quoted(R"({"user_specified_video_capture_mode" : "ds2"})") + ")";

// The five calls between Create and SetStartupOptionC. That last call is left to the test because
// a restart releases the earlier device managers just before it.
std::vector<std::string> StartupCalls(const std::string& engine, const std::string& audio, const std::string& video,
                                      const RtcManager& manager) {
  // The log shows the address of the listener base within the manager, which differs from that of
  // the host interface, so the pointer is converted before it is formatted.
  const auto* listener = static_cast<const OrvoRTCSdk::OrvoEngineEventListener*>(&manager);
  return {
      engine + ".SetEngineEventListener(" + simengine::FormatPointer(listener) + ")",
      engine + ".SetStartupOptionA(1)",
      engine + ".SetStartupOptionB(0)",
      engine + ".QueryDeviceManager(0) -> " + audio,
      engine + ".QueryDeviceManager(1) -> " + video,
  };
}

class InitTest : public ManagerTest {};

// Three calls up to Create, five from StartupCalls and one at the end make nine. Folder and level
// are set before an engine exists, and host level 1 appears as engine level 3.
TEST_F(InitTest, FirstInitMakesTheNineStartupCallsInOrder) {
  manager->Init("logs", 1);

  std::vector<std::string> expected = {"OrvoEngine::SetLogDirPath(\"logs\")", "OrvoEngine::SetLogLevel(3)",
                                       kCreate + " -> engine1"};
  for (const std::string& call : StartupCalls("engine1", "audio1", "video1", *manager)) {
    expected.push_back(call);
  }
  expected.push_back("engine1.SetStartupOptionC(0)");
  EXPECT_THAT(Calls(), ElementsAreArray(expected));
  EXPECT_EQ(simengine::ListenerOf(0), EngineSide(*manager));
}

TEST_F(InitTest, ListenerRegisteredIsTheEngineSideNotTheHostInterface) {
  manager->Init("logs", 0);
  const void* hostSide = static_cast<tessaro::lumo::RtcMediaManager*>(manager.get());
  EXPECT_NE(static_cast<const void*>(simengine::LastListener()), hostSide);
  EXPECT_EQ(simengine::LastListener(), EngineSide(*manager));
}

// Without an Uninit in between, a repeated Init does not even pass on its new log folder and
// level.
TEST_F(InitTest, SecondInitWithoutUninitCallsNothing) {
  InitManager();
  manager->Init("elsewhere", 4);
  EXPECT_THAT(Calls(), IsEmpty());
  EXPECT_EQ(simengine::EngineCount(), 1);
}

TEST_F(InitTest, EmptyLogFolderReachesTheEngineAsEmptyText) {
  manager->Init("", 1);
  EXPECT_EQ(Calls().front(), "OrvoEngine::SetLogDirPath(\"\")");
}

// Host levels 0 and 1 share engine level 3; from 1 to 4 the engine level is the host level plus 2,
// so 4 gives 6. Out of range, -1 counts as 0 and gives 3, and 5 counts as 4 and gives 6.
struct LogLevelCase {
  int hostLevel;
  int engineLevel;
};

void PrintTo(const LogLevelCase& levels, std::ostream* out) {
  *out << "host " << levels.hostLevel << " -> engine " << levels.engineLevel;
}

class LogLevelTest : public ManagerTest, public ::testing::WithParamInterface<LogLevelCase> {};

TEST_P(LogLevelTest, HostLevelMapsToEngineLevel) {
  manager->Init("logs", GetParam().hostLevel);
  const std::vector<std::string> calls = Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[1], "OrvoEngine::SetLogLevel(" + std::to_string(GetParam().engineLevel) + ")");
}

// 0..4 as the table gives them; outside that range the level is clamped.
INSTANTIATE_TEST_SUITE_P(Table, LogLevelTest,
                         ::testing::Values(LogLevelCase{0, 3}, LogLevelCase{1, 3}, LogLevelCase{2, 4},
                                           LogLevelCase{3, 5}, LogLevelCase{4, 6}, LogLevelCase{-1, 3},
                                           LogLevelCase{-2147483647 - 1, 3}, LogLevelCase{5, 6},
                                           LogLevelCase{2147483647, 6}));

TEST_F(InitTest, ReinitAfterUninitReplacesReferencesAndGivesEarlierDeviceManagersBack) {
  InitManager();
  manager->Uninit();
  EXPECT_THAT(Calls(), IsEmpty());

  manager->Init("logs", 1);
  std::vector<std::string> expected = {"OrvoEngine::SetLogDirPath(\"logs\")", "OrvoEngine::SetLogLevel(3)",
                                       kCreate + " -> engine2"};
  for (const std::string& call : StartupCalls("engine2", "audio2", "video2", *manager)) {
    expected.push_back(call);
  }
  // The old device managers go once both new ones have been obtained, audio first; destroying a
  // manager releases video first.
  expected.push_back("audio1.Release()");
  expected.push_back("video1.Release()");
  expected.push_back("engine2.SetStartupOptionC(0)");
  EXPECT_THAT(Calls(), ElementsAreArray(expected));

  // Commands now reach the second engine; the first was neither destroyed nor called.
  manager->StopPreview();
  EXPECT_THAT(Calls(), ElementsAre("engine2.EndPreview()"));
}

TEST_F(InitTest, UninitLeavesTheEngineInUse) {
  InitManager();
  manager->Uninit();
  manager->Uninit();
  // 17 cannot be mistaken for the -1 of a manager without an engine, so getting it back shows that
  // engine1 still answers after two Uninits.
  simengine::SetResult("EndPreview", 17);
  EXPECT_EQ(manager->StopPreview(), 17);
  EXPECT_THAT(Calls(), ElementsAre("engine1.EndPreview()"));
}

TEST_F(InitTest, UninitOnANewManagerDoesNothing) {
  manager->Uninit();
  EXPECT_THAT(Calls(), IsEmpty());
  manager->Init("logs", 1);
  EXPECT_EQ(simengine::EngineCount(), 1);
}

TEST_F(InitTest, NoEngineFromCreateStopsStartupAndLetsALaterInitRetry) {
  simengine::SetNullCreate(true);
  manager->Init("logs", 1);
  EXPECT_THAT(Calls(),
              ElementsAre("OrvoEngine::SetLogDirPath(\"logs\")", "OrvoEngine::SetLogLevel(3)", kCreate + " -> null"));
  EXPECT_EQ(manager->StartPreview(), -1);
  EXPECT_EQ(manager->GetRecordingLevel(), 0);
  EXPECT_THAT(Calls(), IsEmpty());

  simengine::SetNullCreate(false);
  // No Uninit comes before this: a failed Create has to leave Init free to run again. The failed
  // try used up no number, so the new engine is engine1.
  manager->Init("logs", 1);
  EXPECT_EQ(simengine::EngineCount(), 1);
  EXPECT_EQ(Calls().back(), "engine1.SetStartupOptionC(0)");
}

TEST_F(InitTest, NoEngineOnReinitGivesEarlierDeviceManagersBackAndKeepsNoEngine) {
  InitManager();
  manager->Uninit();
  simengine::SetNullCreate(true);
  manager->Init("logs", 1);
  EXPECT_THAT(Calls(), ElementsAre("OrvoEngine::SetLogDirPath(\"logs\")", "OrvoEngine::SetLogLevel(3)",
                                   kCreate + " -> null", "audio1.Release()", "video1.Release()"));
  // The -1 shows that engine1 was let go although no new engine took its place. Destroying the
  // manager then logs nothing: there is no engine to withdraw the listener from, and both device
  // managers are already released.
  EXPECT_EQ(manager->StopPreview(), -1);
  manager.reset();
  EXPECT_THAT(Calls(), IsEmpty());
}

TEST_F(InitTest, NullDeviceManagersAreHeldAsAbsentAndNeverReleased) {
  simengine::SetNullDeviceManager(0, true);
  simengine::SetNullDeviceManager(1, true);
  manager->Init("logs", 1);
  const std::vector<std::string> calls = Calls();
  // Entries 0 to 2 end with Create and 3 to 5 are the listener and options A and B, so the two
  // queries are 6 and 7. A null answer does not stop startup.
  EXPECT_EQ(calls[6], "engine1.QueryDeviceManager(0) -> null");
  EXPECT_EQ(calls[7], "engine1.QueryDeviceManager(1) -> null");
  EXPECT_EQ(calls.back(), "engine1.SetStartupOptionC(0)");

  EXPECT_EQ(manager->SetCurrentCamera("cam"), -1);
  EXPECT_THAT(manager->GetRecordingDevices(), IsEmpty());
  EXPECT_THAT(Calls(), IsEmpty());

  manager.reset();
  EXPECT_THAT(Calls(), ElementsAre("engine1.SetEngineEventListener(0x0)"));
}

// Running out of memory while the device-manager references are made leaves Init
// with both device managers just obtained given back; the flag stays set.
TEST_F(InitTest, AllocationFailureForADeviceReferenceGivesBothBack) {
  // Moves the failure to a later allocation each round, until an Init gets through without
  // bad_alloc and ends the loop. Reset starts the numbering over, so every round looks for
  // engine1, audio1 and video1.
  for (long skip = 0; skip < 64; ++skip) {
    simengine::Reset();
    manager = std::make_unique<RtcManager>();
    bool threw = false;
    {
      // Confined to this block so that the forced failure is over before the vectors and strings
      // below allocate for the test itself.
      FailingAllocation failure(skip);
      try {
        manager->Init("a log folder long enough to allocate", 1);
      } catch (const std::bad_alloc&) {
        threw = true;
      }
    }
    const std::vector<std::string> calls = Calls();
    if (!threw) {
      EXPECT_EQ(calls.back(), "engine1.SetStartupOptionC(0)");
      break;
    }
    // Whatever allocation failed, every device manager obtained is given back
    // exactly once, now or when the manager goes.
    manager.reset();
    std::vector<std::string> all = calls;
    for (const std::string& call : Calls()) {
      all.push_back(call);
    }
    const struct {
      const char* query;
      const char* release;
    } deviceManagers[] = {{"engine1.QueryDeviceManager(0) -> audio1", "audio1.Release()"},
                          {"engine1.QueryDeviceManager(1) -> video1", "video1.Release()"}};
    for (const auto& deviceManager : deviceManagers) {
      // This is 0 when the failure came before the query and 1 when it came after. The releases
      // have to match it, which rules out both a leak and a double release.
      const auto obtained = std::count(all.begin(), all.end(), deviceManager.query);
      EXPECT_EQ(std::count(all.begin(), all.end(), deviceManager.release), obtained)
          << "allocation " << skip << " failing: " << deviceManager.query;
    }
    for (const std::string& call : all) {
      EXPECT_NE(call.rfind("!! ", 0), 0u) << call;
    }
  }
}

}  // namespace
}  // namespace lumo_test
