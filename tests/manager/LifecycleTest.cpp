#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/support/ManagerFixture.h"

namespace lumo_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LifecycleTest : public ManagerTest {};

TEST_F(LifecycleTest, ConstructingAndDestroyingANewManagerCallsNothing) {
  manager.reset();
  EXPECT_THAT(Calls(), IsEmpty());
}

TEST_F(LifecycleTest, DestroyingWithdrawsRegistrationThenGivesBackVideoThenAudio) {
  InitManager();
  manager.reset();
  EXPECT_THAT(Calls(), ElementsAre("engine1.SetEngineEventListener(0x0)", "video1.Release()", "audio1.Release()"));
}

TEST_F(LifecycleTest, DestroyingAfterUninitStillGivesBackOnce) {
  InitManager();
  manager->Uninit();
  manager.reset();
  EXPECT_THAT(Calls(), ElementsAre("engine1.SetEngineEventListener(0x0)", "video1.Release()", "audio1.Release()"));
}

TEST_F(LifecycleTest, DeletingThroughTheHostInterfaceRunsTheDestructorOnce) {
  auto* created = new RtcManager();
  created->Init("logs", 1);
  Calls();
  delete static_cast<tessaro::lumo::RtcMediaManager*>(created);
  EXPECT_THAT(Calls(), ElementsAre("engine1.SetEngineEventListener(0x0)", "video1.Release()", "audio1.Release()"));
}

// The engine never deletes its listener, and its base's one destructor slot holds
// no g++ destructor: nothing may delete the manager through the engine's base.
static_assert(!std::is_destructible_v<OrvoRTCSdk::OrvoEngineEventListener>);

TEST_F(LifecycleTest, ConstructingAndDestroyingRunTheEngineLibrarysBaseOnce) {
  manager.reset();
  simengine::Reset();
  manager = std::make_unique<RtcManager>();
  EXPECT_THAT(simengine::ListenerBaseCalls(), ElementsAre("OrvoEngineEventListener()"));
  manager.reset();
  EXPECT_THAT(simengine::ListenerBaseCalls(), ElementsAre("OrvoEngineEventListener()", "~OrvoEngineEventListener()"));
}

TEST_F(LifecycleTest, NewManagerHasNoEngineNoWindowsAndProfileOne) {
  // Every command answers as without an engine until Init.
  EXPECT_EQ(manager->StartPreview(), -1);
  EXPECT_EQ(manager->ShowRemoteScreen("u"), -1);
  EXPECT_EQ(manager->GetCurrentCamera(), "");
  EXPECT_THAT(Calls(), IsEmpty());

  // After Init the windows are still null and the profile is 1.
  InitManager();
  EXPECT_EQ(manager->StartPreview(), -1);
  EXPECT_THAT(Calls(), IsEmpty());
  manager->ShowRemoteScreen("u");
  EXPECT_EQ(Calls().back(), "engine1.SetupRemoteView({viewHandle=0x0 displayMode=2 enableFlag=1 zeros=yes}, \"u\", 2)");
  manager->SetLocalView(reinterpret_cast<void*>(0x10));
  manager->StartPreview();
  EXPECT_EQ(Calls().at(1), "engine1.SetVideoEncoding({width=1280 height=720 frameRate=30 bitRate=512 zeros=yes})");
}

}  // namespace
}  // namespace lumo_test
