// The order of the virtual operations is the binary interface that hosts and the
// engine are built against. These tests derive each operation's slot from its
// pointer-to-member (Itanium C++ ABI, used by g++ and mingw: a virtual member's
// pointer holds 1 + its byte offset in the vtable) and compare it with the fixed
// order. A virtual destructor takes two slots there (complete and deleting).
//
// Taking &Class::Operation without a cast compiles only when the name is not
// overloaded, so these tables also show that no interface overloads an operation.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/OrvoEngineEventListener.h"
#include "events/RtcMediaEventListener.h"
#include "manager/RtcManager.h"
#include "manager/RtcMediaManager.h"

namespace lumo_test {
namespace {

struct Slot {
  const char* name;
  std::ptrdiff_t slot;
};

template <typename Member>
Slot SlotOf(const char* name, Member member) {
  struct Representation {
    std::uintptr_t pointer;
    std::ptrdiff_t adjustment;
  };
  static_assert(sizeof(Member) == sizeof(Representation));
  Representation representation;
  std::memcpy(&representation, &member, sizeof representation);
  if ((representation.pointer & 1u) == 0) {
    return {name, -1};  // not virtual
  }
  return {name, static_cast<std::ptrdiff_t>((representation.pointer - 1) / sizeof(void*))};
}

#define LUMO_SLOT(Class, Operation) SlotOf(#Operation, &Class::Operation)

// Each operation must sit in the slot after the one before it, starting at `first`.
void ExpectConsecutive(const std::vector<Slot>& slots, std::ptrdiff_t first) {
  for (std::size_t i = 0; i < slots.size(); ++i) {
    EXPECT_EQ(slots[i].slot, first + static_cast<std::ptrdiff_t>(i)) << slots[i].name;
  }
}

constexpr std::ptrdiff_t kAfterDestructor = 2;

TEST(VtableOrderTest, HostInterfaceHasItsDestructorThenThirtyTwoOperations) {
  using tessaro::lumo::RtcMediaManager;
  const std::vector<Slot> slots = {
      LUMO_SLOT(RtcMediaManager, SetVideoProfile),
      LUMO_SLOT(RtcMediaManager, StartPreview),
      LUMO_SLOT(RtcMediaManager, StopPreview),
      LUMO_SLOT(RtcMediaManager, JoinChannel),
      LUMO_SLOT(RtcMediaManager, LeaveChannel),
      LUMO_SLOT(RtcMediaManager, ShowRemoteVideo),
      LUMO_SLOT(RtcMediaManager, HideRemoteVideo),
      LUMO_SLOT(RtcMediaManager, ShowRemoteScreen),
      LUMO_SLOT(RtcMediaManager, HideRemoteScreen),
      LUMO_SLOT(RtcMediaManager, SetListener),
      LUMO_SLOT(RtcMediaManager, GetRecordingDevices),
      LUMO_SLOT(RtcMediaManager, GetCurrentRecordingDevice),
      LUMO_SLOT(RtcMediaManager, SetCurrentRecordingDevice),
      LUMO_SLOT(RtcMediaManager, SetRecordingLevel),
      LUMO_SLOT(RtcMediaManager, GetRecordingLevel),
      LUMO_SLOT(RtcMediaManager, GetPlayoutDevices),
      LUMO_SLOT(RtcMediaManager, GetCurrentPlayoutDevice),
      LUMO_SLOT(RtcMediaManager, SetCurrentPlayoutDevice),
      LUMO_SLOT(RtcMediaManager, SetPlayoutLevel),
      LUMO_SLOT(RtcMediaManager, GetPlayoutLevel),
      LUMO_SLOT(RtcMediaManager, GetCameraDevices),
      LUMO_SLOT(RtcMediaManager, GetCurrentCamera),
      LUMO_SLOT(RtcMediaManager, SetCurrentCamera),
      LUMO_SLOT(RtcMediaManager, ForwardEngineCommandA),
      LUMO_SLOT(RtcMediaManager, ForwardEngineCommandB),
      LUMO_SLOT(RtcMediaManager, ForwardEngineCommandC),
      LUMO_SLOT(RtcMediaManager, GetScreenShareSources),
      LUMO_SLOT(RtcMediaManager, ShareScreenSourceA),
      LUMO_SLOT(RtcMediaManager, ShareScreenSourceB),
      LUMO_SLOT(RtcMediaManager, ForwardEngineCommandD),
      LUMO_SLOT(RtcMediaManager, ForwardEngineCommandE),
      LUMO_SLOT(RtcMediaManager, ForwardEngineCommandF),
  };
  ASSERT_EQ(slots.size(), 32u);
  ExpectConsecutive(slots, kAfterDestructor);
}

TEST(VtableOrderTest, ManagerAddsItsFiveOperationsAfterTheInterface) {
  using tessaro::lumo::RtcManager;
  const std::vector<Slot> slots = {
      LUMO_SLOT(RtcManager, Init),          LUMO_SLOT(RtcManager, Uninit),        LUMO_SLOT(RtcManager, SetLocalView),
      LUMO_SLOT(RtcManager, SetRemoteView), LUMO_SLOT(RtcManager, SetScreenView),
  };
  ExpectConsecutive(slots, kAfterDestructor + 32);
  // The manager's own operations reached through its host interface keep their slots.
  EXPECT_EQ(LUMO_SLOT(RtcManager, SetVideoProfile).slot, kAfterDestructor);
  EXPECT_EQ(LUMO_SLOT(RtcManager, ForwardEngineCommandF).slot, kAfterDestructor + 31);
}

TEST(VtableOrderTest, HostListenerHasItsFirstEntryThenTwentySevenEvents) {
  using tessaro::lumo::RtcMediaEventListener;
  const std::vector<Slot> slots = {
      LUMO_SLOT(RtcMediaEventListener, OnJoinChannelResult),
      LUMO_SLOT(RtcMediaEventListener, OnTextTwoValuesEventA),
      LUMO_SLOT(RtcMediaEventListener, OnEntryListEvent),
      LUMO_SLOT(RtcMediaEventListener, OnTextTwoValuesEventB),
      LUMO_SLOT(RtcMediaEventListener, OnValueTextEventA),
      LUMO_SLOT(RtcMediaEventListener, OnValueTextEventB),
      LUMO_SLOT(RtcMediaEventListener, OnSignalEventA),
      LUMO_SLOT(RtcMediaEventListener, OnSignalEventB),
      LUMO_SLOT(RtcMediaEventListener, OnTextFourValuesEvent),
      LUMO_SLOT(RtcMediaEventListener, OnThreeValuesEvent),
      LUMO_SLOT(RtcMediaEventListener, OnSignalEventC),
      LUMO_SLOT(RtcMediaEventListener, OnSignalEventD),
      LUMO_SLOT(RtcMediaEventListener, OnSignalEventE),
      LUMO_SLOT(RtcMediaEventListener, OnTwoValuesEvent),
      LUMO_SLOT(RtcMediaEventListener, OnTextTwoValuesEventC),
      LUMO_SLOT(RtcMediaEventListener, OnTextValueEventA),
      LUMO_SLOT(RtcMediaEventListener, OnTextValueEventB),
      LUMO_SLOT(RtcMediaEventListener, OnValueEvent),
      LUMO_SLOT(RtcMediaEventListener, OnRecordEventA),
      LUMO_SLOT(RtcMediaEventListener, OnRecordEventB),
      LUMO_SLOT(RtcMediaEventListener, OnRecordEventC),
      LUMO_SLOT(RtcMediaEventListener, OnTextRecordEventA),
      LUMO_SLOT(RtcMediaEventListener, OnTextRecordEventB),
      LUMO_SLOT(RtcMediaEventListener, OnUserValueEventA),
      LUMO_SLOT(RtcMediaEventListener, OnUserValueEventB),
      LUMO_SLOT(RtcMediaEventListener, OnTextEvent),
      LUMO_SLOT(RtcMediaEventListener, OnScreenSharePublishStateChanged),
  };
  ASSERT_EQ(slots.size(), 27u);
  ExpectConsecutive(slots, kAfterDestructor);
}

// The engine's listener base has one destructor slot, as in the Microsoft ABI
// the engine is built with (engine/OrvoEngineEventListener.h).
TEST(VtableOrderTest, EngineListenerHasItsDestructorSlotThenSixtyNineCallbacks) {
  using OrvoRTCSdk::OrvoEngineEventListener;
  const std::vector<Slot> slots = {
      LUMO_SLOT(OrvoEngineEventListener, DeletingDestructorSlot),
      LUMO_SLOT(OrvoEngineEventListener, OnJoinChannelResult),
      LUMO_SLOT(OrvoEngineEventListener, OnLeaveChannelResult),
      LUMO_SLOT(OrvoEngineEventListener, OnIgnoredEventA),
      LUMO_SLOT(OrvoEngineEventListener, OnTextValueEventB),
      LUMO_SLOT(OrvoEngineEventListener, OnAudioPublishStateChanged),
      LUMO_SLOT(OrvoEngineEventListener, OnVideoPublishStateChanged),
      LUMO_SLOT(OrvoEngineEventListener, OnDualStreamPublishStateChanged),
      LUMO_SLOT(OrvoEngineEventListener, OnScreenSharePublishStateChanged),
      LUMO_SLOT(OrvoEngineEventListener, OnScreenSharePublishStateChangedWithInfo),
      LUMO_SLOT(OrvoEngineEventListener, OnTextTwoValuesEventA),
      LUMO_SLOT(OrvoEngineEventListener, OnAudioSubscribeStateChanged),
      LUMO_SLOT(OrvoEngineEventListener, OnVideoSubscribeStateChanged),
      LUMO_SLOT(OrvoEngineEventListener, OnScreenShareSubscribeStateChanged),
      LUMO_SLOT(OrvoEngineEventListener, OnSubscribeStreamTypeChanged),
      LUMO_SLOT(OrvoEngineEventListener, OnTextTwoValuesEventB),
      LUMO_SLOT(OrvoEngineEventListener, OnValueEvent),
      LUMO_SLOT(OrvoEngineEventListener, OnValueTextEventA),
      LUMO_SLOT(OrvoEngineEventListener, OnValueTextEventB),
      LUMO_SLOT(OrvoEngineEventListener, OnSignalEventA),
      LUMO_SLOT(OrvoEngineEventListener, OnSignalEventB),
      LUMO_SLOT(OrvoEngineEventListener, OnTextFourValuesEvent),
      LUMO_SLOT(OrvoEngineEventListener, OnThreeValuesEvent),
      LUMO_SLOT(OrvoEngineEventListener, OnFirstAudioPacketSend),
      LUMO_SLOT(OrvoEngineEventListener, OnFirstAudioPacketReceived),
      LUMO_SLOT(OrvoEngineEventListener, OnFirstRemoteAudioDecoded),
      LUMO_SLOT(OrvoEngineEventListener, OnFirstVideoPacketSend),
      LUMO_SLOT(OrvoEngineEventListener, OnFirstVideoPacketReceived),
      LUMO_SLOT(OrvoEngineEventListener, OnFirstVideoFrameReceived),
      LUMO_SLOT(OrvoEngineEventListener, OnSignalEventC),
      LUMO_SLOT(OrvoEngineEventListener, OnSignalEventD),
      LUMO_SLOT(OrvoEngineEventListener, OnSignalEventE),
      LUMO_SLOT(OrvoEngineEventListener, OnTwoValuesEvent),
      LUMO_SLOT(OrvoEngineEventListener, OnUserValueEventA),
      LUMO_SLOT(OrvoEngineEventListener, OnUserValueEventB),
      LUMO_SLOT(OrvoEngineEventListener, OnUserVideoEnabled),
      LUMO_SLOT(OrvoEngineEventListener, OnUserAudioInterruptedBegin),
      LUMO_SLOT(OrvoEngineEventListener, OnUserAudioInterruptedEnded),
      LUMO_SLOT(OrvoEngineEventListener, OnRemoteAudioAccompanyStarted),
      LUMO_SLOT(OrvoEngineEventListener, OnRemoteAudioAccompanyFinished),
      LUMO_SLOT(OrvoEngineEventListener, OnUserWillResignActive),
      LUMO_SLOT(OrvoEngineEventListener, OnUserWillBecomeActive),
      LUMO_SLOT(OrvoEngineEventListener, OnUpdateRoleNotify),
      LUMO_SLOT(OrvoEngineEventListener, OnEntryListEvent),
      LUMO_SLOT(OrvoEngineEventListener, OnTextEvent),
      LUMO_SLOT(OrvoEngineEventListener, OnAudioPlayingStateChanged),
      LUMO_SLOT(OrvoEngineEventListener, OnAudioEffectFinished),
      LUMO_SLOT(OrvoEngineEventListener, OnLastmileDetectResultWithQuality),
      LUMO_SLOT(OrvoEngineEventListener, OnAudioDeviceRecordLevel),
      LUMO_SLOT(OrvoEngineEventListener, OnAudioDevicePlayoutLevel),
      LUMO_SLOT(OrvoEngineEventListener, OnAudioDevicePlayoutEnd),
      LUMO_SLOT(OrvoEngineEventListener, OnMediaRecordEvent),
      LUMO_SLOT(OrvoEngineEventListener, OnRecordEventA),
      LUMO_SLOT(OrvoEngineEventListener, OnRecordEventB),
      LUMO_SLOT(OrvoEngineEventListener, OnTextRecordEventA),
      LUMO_SLOT(OrvoEngineEventListener, OnRecordEventC),
      LUMO_SLOT(OrvoEngineEventListener, OnTextRecordEventB),
      LUMO_SLOT(OrvoEngineEventListener, OnStartLiveStreamingResult),
      LUMO_SLOT(OrvoEngineEventListener, OnMediaExtensionMsgReceived),
      LUMO_SLOT(OrvoEngineEventListener, OnIgnoredEventB),
      LUMO_SLOT(OrvoEngineEventListener, OnVideoDeviceStateChanged),
      LUMO_SLOT(OrvoEngineEventListener, OnDownlinkMessageNotify),
      LUMO_SLOT(OrvoEngineEventListener, OnUplinkMessageResponse),
      LUMO_SLOT(OrvoEngineEventListener, OnResolutionChange),
      LUMO_SLOT(OrvoEngineEventListener, OnSnapshotComplete),
      LUMO_SLOT(OrvoEngineEventListener, OnTextTwoValuesEventC),
      LUMO_SLOT(OrvoEngineEventListener, OnTextValueEventA),
      LUMO_SLOT(OrvoEngineEventListener, OnChannelRelayStateChanged),
      LUMO_SLOT(OrvoEngineEventListener, OnChannelRelayEvent),
      LUMO_SLOT(OrvoEngineEventListener, OnRemoteVideoChanged),
  };
  ASSERT_EQ(slots.size(), 70u);
  ExpectConsecutive(slots, 0);
}

}  // namespace
}  // namespace lumo_test
