// The listener the tap registers with the vendor's engine in place of the one
// lumo_media registers: every callback is recorded as an event of
// `listener<N>` (the listener of engine<N>) and passed on unchanged to the
// listener lumo_media registered, on the engine's thread.
//
// Recording an event allocates nothing: its values are captured raw and the
// tap's writer thread formats them (tap/EventRecord.h).
//
// THREADS. The target is an atomic pointer: SetTarget may run at any time; a
// callback passes to the target it loads. Withdrawing a registration has the
// vendor's meaning: the tap withdraws its relay from the vendor in the same call.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "engine/OrvoEngineEventListener.h"
#include "tap/EventRecord.h"
#include "tap/Recorder.h"
#include "transcript/TranscriptFormat.h"

namespace tap {

class ListenerRelay final : public OrvoRTCSdk::OrvoEngineEventListener {
 public:
  // The relay of engine<number>; made by NewRelay.
  explicit ListenerRelay(int number);

  void SetTarget(OrvoRTCSdk::OrvoEngineEventListener* target) { target_.store(target); }

  void* DeletingDestructorSlot(unsigned flags) override;
  void OnJoinChannelResult(int result, const char* channel, int elapsed) override;
  // Forwarded without reading the stats, whose layout is the engine's (tap/Forward.h).
  void OnLeaveChannelResult(int result, OrvoRTCSdk::OrvoEngineStats stats) override;
  // Its helper: records the result, gives the target and its slot's function.
  static void* ForwardLeave(void** receiver, int result);
  void OnIgnoredEventA(int a, int b) override;
  void OnTextValueEventB(const char* text, int a) override;
  void OnAudioPublishStateChanged(OrvoRTCSdk::OrvoEnginePublishState oldState,
                                  OrvoRTCSdk::OrvoEnginePublishState newState, int elapsed,
                                  const char* channel) override;
  void OnVideoPublishStateChanged(OrvoRTCSdk::OrvoEnginePublishState oldState,
                                  OrvoRTCSdk::OrvoEnginePublishState newState, int elapsed,
                                  const char* channel) override;
  void OnDualStreamPublishStateChanged(OrvoRTCSdk::OrvoEnginePublishState oldState,
                                       OrvoRTCSdk::OrvoEnginePublishState newState, int elapsed,
                                       const char* channel) override;
  void OnScreenSharePublishStateChanged(OrvoRTCSdk::OrvoEnginePublishState oldState,
                                        OrvoRTCSdk::OrvoEnginePublishState newState, int elapsed,
                                        const char* channel) override;
  void OnScreenSharePublishStateChangedWithInfo(OrvoRTCSdk::OrvoEnginePublishState oldState,
                                                OrvoRTCSdk::OrvoEnginePublishState newState, int elapsed,
                                                const char* channel,
                                                OrvoRTCSdk::OrvoEngineScreenShareInfo& info) override;
  void OnTextTwoValuesEventA(const char* text, int a, int b) override;
  void OnAudioSubscribeStateChanged(const char* userId, OrvoRTCSdk::OrvoEngineSubscribeState oldState,
                                    OrvoRTCSdk::OrvoEngineSubscribeState newState, int elapsed,
                                    const char* channel) override;
  void OnVideoSubscribeStateChanged(const char* userId, OrvoRTCSdk::OrvoEngineSubscribeState oldState,
                                    OrvoRTCSdk::OrvoEngineSubscribeState newState, int elapsed,
                                    const char* channel) override;
  void OnScreenShareSubscribeStateChanged(const char* userId, OrvoRTCSdk::OrvoEngineSubscribeState oldState,
                                          OrvoRTCSdk::OrvoEngineSubscribeState newState, int elapsed,
                                          const char* channel) override;
  void OnSubscribeStreamTypeChanged(const char* userId, OrvoRTCSdk::OrvoEngineVideoStreamType oldType,
                                    OrvoRTCSdk::OrvoEngineVideoStreamType newType, int elapsed,
                                    const char* channel) override;
  void OnTextTwoValuesEventB(const char* text, int a, int b) override;
  void OnValueEvent(int a) override;
  void OnValueTextEventA(int a, const char* text) override;
  void OnValueTextEventB(int a, const char* text) override;
  void OnSignalEventA() override;
  void OnSignalEventB() override;
  void OnTextFourValuesEvent(const char* text, int a, int b, int c, int d) override;
  void OnThreeValuesEvent(int a, int b, int c) override;
  void OnFirstAudioPacketSend(int elapsed) override;
  void OnFirstAudioPacketReceived(const char* userId, int elapsed) override;
  void OnFirstRemoteAudioDecoded(const char* userId, int elapsed) override;
  void OnFirstVideoPacketSend(OrvoRTCSdk::OrvoEngineVideoTrack track, int elapsed) override;
  void OnFirstVideoPacketReceived(const char* userId, OrvoRTCSdk::OrvoEngineVideoTrack track, int elapsed) override;
  void OnFirstVideoFrameReceived(const char* userId, OrvoRTCSdk::OrvoEngineVideoTrack track, int elapsed) override;
  void OnSignalEventC() override;
  void OnSignalEventD() override;
  void OnSignalEventE() override;
  void OnTwoValuesEvent(int a, int b) override;
  void OnUserValueEventA(const char* userId, int a) override;
  void OnUserValueEventB(const char* userId, int a) override;
  void OnUserVideoEnabled(const char* userId, bool enabled) override;
  void OnUserAudioInterruptedBegin(const char* userId) override;
  void OnUserAudioInterruptedEnded(const char* userId) override;
  void OnRemoteAudioAccompanyStarted(const char* userId) override;
  void OnRemoteAudioAccompanyFinished(const char* userId) override;
  void OnUserWillResignActive(const char* userId) override;
  void OnUserWillBecomeActive(const char* userId) override;
  void OnUpdateRoleNotify(OrvoRTCSdk::OrvoEngineClientRole oldRole, OrvoRTCSdk::OrvoEngineClientRole newRole) override;
  void OnEntryListEvent(const OrvoRTCSdk::EngineEventEntry* entries, int count, int a) override;
  void OnTextEvent(const char* text) override;
  void OnAudioPlayingStateChanged(OrvoRTCSdk::OrvoEngineAudioPlayingType type,
                                  OrvoRTCSdk::OrvoEngineAudioPlayingErrorCode error) override;
  void OnAudioEffectFinished(int effectId) override;
  void OnLastmileDetectResultWithQuality(OrvoRTCSdk::OrvoEngineNetworkQuality quality) override;
  void OnAudioDeviceRecordLevel(int level) override;
  void OnAudioDevicePlayoutLevel(int level) override;
  void OnAudioDevicePlayoutEnd() override;
  void OnMediaRecordEvent(int event, const char* path) override;
  void OnRecordEventA(const OrvoRTCSdk::EngineEventRecordA& record) override;
  void OnRecordEventB(const OrvoRTCSdk::EngineEventRecordB& record) override;
  void OnTextRecordEventA(const OrvoRTCSdk::EngineTextEventRecordA& record) override;
  void OnRecordEventC(const OrvoRTCSdk::EngineEventRecordC& record) override;
  void OnTextRecordEventB(const OrvoRTCSdk::EngineTextEventRecordB& record) override;
  void OnStartLiveStreamingResult(int result) override;
  void OnMediaExtensionMsgReceived(const char* userId, unsigned char* data, unsigned int length) override;
  void OnIgnoredEventB(int a, int b, int c) override;
  void OnVideoDeviceStateChanged(const OrvoRTCSdk::OrvoEngineDeviceInfo& device,
                                 OrvoRTCSdk::OrvoEngineExternalDeviceType type,
                                 OrvoRTCSdk::OrvoEngineExternalDeviceState state) override;
  void OnDownlinkMessageNotify(const OrvoRTCSdk::OrvoEngineMessage& message) override;
  void OnUplinkMessageResponse(const OrvoRTCSdk::OrvoEngineMessageResponse& response) override;
  void OnResolutionChange(const char* userId, OrvoRTCSdk::OrvoEngineVideoTrack track, int width, int height) override;
  void OnSnapshotComplete(const char* userId, OrvoRTCSdk::OrvoEngineVideoTrack track, void* image, int width,
                          int height, bool success) override;
  void OnTextTwoValuesEventC(const char* text, int a, int b) override;
  void OnTextValueEventA(const char* text, int a) override;
  void OnChannelRelayStateChanged(int state, int code, const char* channel) override;
  void OnChannelRelayEvent(int event) override;
  void OnRemoteVideoChanged(const char* userId, OrvoRTCSdk::OrvoEngineVideoTrack track,
                            OrvoRTCSdk::OrvoEngineVideoState state, OrvoRTCSdk::OrvoEngineVideoReason reason) override;

 private:
  // Records "listener<N>.<name>(<arguments>)" and passes the call to the target.
  template <typename... Params, typename... Args>
  void Relay(void (OrvoRTCSdk::OrvoEngineEventListener::*member)(Params...), payload::Literal name, Args&&... args);
  // The event's object and name in the transcript: listener<N>.<name>.
  EventHead Head(payload::Literal name) const;

  const int number_;
  std::atomic<OrvoRTCSdk::OrvoEngineEventListener*> target_{nullptr};
};

// The slot of a virtual member function of the listener base, as g++ numbers
// them: the pointer-to-member holds 1 + the slot's byte offset.
template <typename Member>
std::size_t SlotOf(Member member) {
  struct Representation {
    std::ptrdiff_t pointer;
    std::ptrdiff_t adjustment;
  };
  static_assert(sizeof(Member) == sizeof(Representation));
  Representation representation{};
  std::memcpy(&representation, &member, sizeof representation);
  return static_cast<std::size_t>(representation.pointer - 1) / sizeof(void*);
}

// The vendor's listener-base vtable, as its base constructor left it on an object.
void NoteVendorBaseVtable(void** vtable);
// The vendor's own default of a listener slot: the function that its base
// constructor's vtable holds there; null before the vendor constructed a base.
void* VendorDefault(std::size_t slot);
// The same, or before the vendor constructed a base, OnLeaveChannelResult with
// the declared record that does nothing.
void* VendorDefaultOrSkip(std::size_t slot);

// A new relay of engine<number>, constructed without the vendor's base constructor.
ListenerRelay* NewRelay(int number);
// Whether the listener being constructed on this thread is a relay of the tap,
// whose base the vendor never sees.
bool ConstructingRelay();

}  // namespace tap
