#include <memory>
#include <new>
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

// The engine's base has no public g++ destructor: nothing here deletes the
// manager through it, only through the base's one destructor slot.
static_assert(!std::is_destructible_v<OrvoRTCSdk::OrvoEngineEventListener>);

// The listener side's first slot, called as the engine would call its deleting
// destructor: with bit 0 of the flags the manager is destroyed and its memory
// freed (AddressSanitizer and valgrind check the free), without it destroyed in
// place; either way with the destructor the host interface runs.
TEST_F(LifecycleTest, TheListenerSidesDestructorSlotDestroysTheWholeManager) {
  {
    auto* created = new RtcManager();
    created->Init("logs", 1);
    Calls();
    OrvoRTCSdk::OrvoEngineEventListener* engineSide = EngineSide(*created);
    EXPECT_EQ(engineSide->DeletingDestructorSlot(1), static_cast<void*>(created));
    EXPECT_THAT(Calls(), ElementsAre("engine1.SetEngineEventListener(0x0)", "video1.Release()", "audio1.Release()"));
  }
  {
    alignas(RtcManager) unsigned char storage[sizeof(RtcManager)];
    auto* inPlace = new (storage) RtcManager();
    inPlace->Init("logs", 1);
    Calls();
    EXPECT_EQ(EngineSide(*inPlace)->DeletingDestructorSlot(0), static_cast<void*>(inPlace));
    EXPECT_THAT(Calls(), ElementsAre("engine2.SetEngineEventListener(0x0)", "video2.Release()", "audio2.Release()"));
    EXPECT_EQ(simengine::ListenerBaseCalls().back(), "~OrvoEngineEventListener()");
  }
}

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
