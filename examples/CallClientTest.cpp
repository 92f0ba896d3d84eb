// Tests of the example host's CallClient on the stand-in engine: the engine calls
// the host's code causes are read from the stand-in's trace, and engine events
// are delivered as the engine would, through the listener the manager registered.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "CallClient.h"
#include "entry/LumoMedia.h"
#include "simengine/SimControl.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

void* WindowOf(const std::string& userId) {
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x1000 + userId.size()));
}

std::string Window(const std::string& userId) { return simengine::FormatPointer(WindowOf(userId)); }

// The one manager of the process, started on a fresh stand-in engine per test:
// ReleaseInstance and Init give it a new engine. Its listener, windows and profile
// carry over between tests, so each test sets what it relies on.
class CallClientTest : public ::testing::Test {
 protected:
  CallClientTest() {
    simengine::Reset();
    manager = CreateInstance();
    client = std::make_shared<example::CallClient>(*manager, WindowOf);
    manager->SetListener(client);
  }
  ~CallClientTest() override {
    simengine::StopEngineThreads();
    manager->SetListener(nullptr);
    ReleaseInstance(manager);
    simengine::Reset();
  }

  void Start() {
    manager->Init("logs", 1);
    simengine::TakeTrace();
  }

  tessaro::lumo::RtcManager* manager = nullptr;
  std::shared_ptr<example::CallClient> client;
};

TEST_F(CallClientTest, ShowsEachArrivingUserInItsOwnWindowOnce) {
  Start();
  // Events as the engine delivers them: on a thread of its own.
  std::thread engineThread([] {
    OrvoRTCSdk::OrvoEngineEventListener* engineSide = simengine::LastListener();
    engineSide->OnJoinChannelResult(0, "room", 0);
    engineSide->OnUserValueEventA("ann", 0);
    engineSide->OnUserValueEventA("bob", 0);
    engineSide->OnUserValueEventA("ann", 0);
  });
  engineThread.join();
  EXPECT_THAT(simengine::TakeTrace(), IsEmpty());  // nothing happens on the engine's thread

  client->HandleEvents();
  EXPECT_TRUE(client->Joined());
  EXPECT_THAT(client->ShownUsers(), ElementsAre("ann", "bob"));
  EXPECT_THAT(simengine::TakeTrace(), ElementsAre("engine1.SubscribeRemoteVideo(\"ann\", 1, true)",
                                                  "engine1.SetupRemoteView({viewHandle=" + Window("ann") +
                                                      " displayMode=2 enableFlag=1 zeros=yes}, \"ann\", 1)",
                                                  "engine1.SubscribeRemoteVideo(\"bob\", 1, true)",
                                                  "engine1.SetupRemoteView({viewHandle=" + Window("bob") +
                                                      " displayMode=2 enableFlag=1 zeros=yes}, \"bob\", 1)"));
}

TEST_F(CallClientTest, FailedJoinLeavesTheClientOutOfTheChannel) {
  Start();
  simengine::LastListener()->OnJoinChannelResult(-7, "room", 0);
  client->HandleEvents();
  EXPECT_FALSE(client->Joined());
}

TEST_F(CallClientTest, SessionOnTheBehavingStandInJoinsShowsAndHidesTheRemoteUser) {
  simengine::SetBehaviour(true);
  Start();
  client->Join("room", "me");
  simengine::StopEngineThreads();  // delivers every event the join caused
  client->HandleEvents();
  ASSERT_TRUE(client->Joined());
  ASSERT_THAT(client->ShownUsers(), ElementsAre(simengine::kRemoteUserId));
  simengine::TakeTrace();

  EXPECT_EQ(client->Leave(), 0);
  const std::string user = simengine::kRemoteUserId;
  EXPECT_THAT(
      simengine::TakeTrace(),
      ElementsAre("engine1.SetupRemoteView({viewHandle=0x0 displayMode=0 enableFlag=1 zeros=yes}, \"" + user + "\", 1)",
                  "engine1.SubscribeRemoteVideo(\"" + user + "\", 1, false)", "engine1.EndPreview()",
                  "engine1.ExitChannel()"));
  EXPECT_THAT(client->ShownUsers(), IsEmpty());
}

}  // namespace
