#include "tap/msabi/TapListener.h"

#include "engine/OwnRecords.h"
#include "tap/Forward.h"
#include "tap/msabi/Platform.h"
#include "tap/msabi/Recorder.h"

namespace tap::msabi {
namespace {

using namespace OrvoRTCSdk;
using L = OrvoEngineEventListener;

// The vendor's listener-base vftable, seen when its constructor ran on an object;
// entry 0 is its deleting destructor, entry k the k-th callback's default.
void** theVendorBaseVftable = nullptr;

// Where no vendor default is known yet: OnLeaveChannelResult with its declared
// record, doing nothing but clearing the declared size from the stack.
void __thiscall SkipLeave(L* /*self*/, int /*result*/, OrvoEngineStats /*stats*/) {}

// The listener the tap registers with the vendor in place of lumo_media's.
class Relay final : public OrvoEngineEventListener {
 public:
  static Relay* Make(int number);

  void SetTarget(OrvoEngineEventListener* target) { target_ = target; }

  // The engine deleting its listener through its one destructor slot: recorded,
  // then passed with its flags to the target's own slot, the target given up.
  // The relay itself stays: the vendor may still hold it.
  void* PassDeletion(unsigned flags) {
    if (Recording()) {
      Line line;
      line.Add("listener%d.DeletingDestructorSlot(%u)", number_, flags).Commit();
    }
    OrvoEngineEventListener* target = nullptr;
    {
      ::msabi::Locked locked;
      target = target_;
      target_ = nullptr;
    }
    if (target == nullptr) {
      return nullptr;
    }
    using Deleting = void*(__thiscall*)(OrvoEngineEventListener*, unsigned);
    return reinterpret_cast<Deleting>((*reinterpret_cast<void***>(target))[0])(target, flags);
  }

  void OnJoinChannelResult(int result, const char* channel, int elapsed) override {
    Pass(&L::OnJoinChannelResult, "OnJoinChannelResult", PutArguments{}, result, channel, elapsed);
  }
  // The stats record's layout is the engine's: its slot is a thunk (tap/Forward.h)
  // that passes every argument on untouched, the result the only one recorded.
  __attribute__((naked)) void OnLeaveChannelResult(int /*result*/, OrvoEngineStats /*stats*/) override {
    asm(LUMO_TAP_FORWARD_THUNK("lumo_tap_msabi_forward_relay_leave"));
  }
  // Its helper: records the result, gives the target and its slot's function.
  static void* ForwardLeave(void** receiver, int result) {
    auto* relay = static_cast<Relay*>(static_cast<L*>(*receiver));
    if (Recording()) {
      Line line;
      line.Add("listener%d.OnLeaveChannelResult(%d)", relay->number_, result).Commit();
    }
    if (OrvoEngineEventListener* target = relay->target_) {
      *receiver = target;
      return (*reinterpret_cast<void***>(target))[kLeaveSlot];
    }
    return VendorDefaultOrSkip(kLeaveSlot);
  }
  void OnIgnoredEventA(int a, int b) override { Pass(&L::OnIgnoredEventA, "OnIgnoredEventA", PutArguments{}, a, b); }
  void OnTextValueEventB(const char* text, int a) override {
    Pass(&L::OnTextValueEventB, "OnTextValueEventB", PutArguments{}, text, a);
  }
  void OnAudioPublishStateChanged(OrvoEnginePublishState oldState, OrvoEnginePublishState newState, int elapsed,
                                  const char* channel) override {
    Pass(&L::OnAudioPublishStateChanged, "OnAudioPublishStateChanged", PutArguments{}, oldState, newState, elapsed,
         channel);
  }
  void OnVideoPublishStateChanged(OrvoEnginePublishState oldState, OrvoEnginePublishState newState, int elapsed,
                                  const char* channel) override {
    Pass(&L::OnVideoPublishStateChanged, "OnVideoPublishStateChanged", PutArguments{}, oldState, newState, elapsed,
         channel);
  }
  void OnDualStreamPublishStateChanged(OrvoEnginePublishState oldState, OrvoEnginePublishState newState, int elapsed,
                                       const char* channel) override {
    Pass(&L::OnDualStreamPublishStateChanged, "OnDualStreamPublishStateChanged", PutArguments{}, oldState, newState,
         elapsed, channel);
  }
  void OnScreenSharePublishStateChanged(OrvoEnginePublishState oldState, OrvoEnginePublishState newState, int elapsed,
                                        const char* channel) override {
    Pass(&L::OnScreenSharePublishStateChanged, "OnScreenSharePublishStateChanged", PutArguments{}, oldState, newState,
         elapsed, channel);
  }
  void OnScreenSharePublishStateChangedWithInfo(OrvoEnginePublishState oldState, OrvoEnginePublishState newState,
                                                int elapsed, const char* channel,
                                                OrvoEngineScreenShareInfo& info) override {
    Pass(&L::OnScreenSharePublishStateChangedWithInfo, "OnScreenSharePublishStateChangedWithInfo", PutArguments{},
         oldState, newState, elapsed, channel, info);
  }
  void OnTextTwoValuesEventA(const char* text, int a, int b) override {
    Pass(&L::OnTextTwoValuesEventA, "OnTextTwoValuesEventA", PutArguments{}, text, a, b);
  }
  void OnAudioSubscribeStateChanged(const char* userId, OrvoEngineSubscribeState oldState,
                                    OrvoEngineSubscribeState newState, int elapsed, const char* channel) override {
    Pass(&L::OnAudioSubscribeStateChanged, "OnAudioSubscribeStateChanged", PutArguments{}, userId, oldState, newState,
         elapsed, channel);
  }
  void OnVideoSubscribeStateChanged(const char* userId, OrvoEngineSubscribeState oldState,
                                    OrvoEngineSubscribeState newState, int elapsed, const char* channel) override {
    Pass(&L::OnVideoSubscribeStateChanged, "OnVideoSubscribeStateChanged", PutArguments{}, userId, oldState, newState,
         elapsed, channel);
  }
  void OnScreenShareSubscribeStateChanged(const char* userId, OrvoEngineSubscribeState oldState,
                                          OrvoEngineSubscribeState newState, int elapsed,
                                          const char* channel) override {
    Pass(&L::OnScreenShareSubscribeStateChanged, "OnScreenShareSubscribeStateChanged", PutArguments{}, userId, oldState,
         newState, elapsed, channel);
  }
  void OnSubscribeStreamTypeChanged(const char* userId, OrvoEngineVideoStreamType oldType,
                                    OrvoEngineVideoStreamType newType, int elapsed, const char* channel) override {
    Pass(&L::OnSubscribeStreamTypeChanged, "OnSubscribeStreamTypeChanged", PutArguments{}, userId, oldType, newType,
         elapsed, channel);
  }
  void OnTextTwoValuesEventB(const char* text, int a, int b) override {
    Pass(&L::OnTextTwoValuesEventB, "OnTextTwoValuesEventB", PutArguments{}, text, a, b);
  }
  void OnValueEvent(int a) override { Pass(&L::OnValueEvent, "OnValueEvent", PutArguments{}, a); }
  void OnValueTextEventA(int a, const char* text) override {
    Pass(&L::OnValueTextEventA, "OnValueTextEventA", PutArguments{}, a, text);
  }
  void OnValueTextEventB(int a, const char* text) override {
    Pass(&L::OnValueTextEventB, "OnValueTextEventB", PutArguments{}, a, text);
  }
  void OnSignalEventA() override { Pass(&L::OnSignalEventA, "OnSignalEventA", PutArguments{}); }
  void OnSignalEventB() override { Pass(&L::OnSignalEventB, "OnSignalEventB", PutArguments{}); }
  void OnTextFourValuesEvent(const char* text, int a, int b, int c, int d) override {
    Pass(&L::OnTextFourValuesEvent, "OnTextFourValuesEvent", PutArguments{}, text, a, b, c, d);
  }
  void OnThreeValuesEvent(int a, int b, int c) override {
    Pass(&L::OnThreeValuesEvent, "OnThreeValuesEvent", PutArguments{}, a, b, c);
  }
  void OnFirstAudioPacketSend(int elapsed) override {
    Pass(&L::OnFirstAudioPacketSend, "OnFirstAudioPacketSend", PutArguments{}, elapsed);
  }
  void OnFirstAudioPacketReceived(const char* userId, int elapsed) override {
    Pass(&L::OnFirstAudioPacketReceived, "OnFirstAudioPacketReceived", PutArguments{}, userId, elapsed);
  }
  void OnFirstRemoteAudioDecoded(const char* userId, int elapsed) override {
    Pass(&L::OnFirstRemoteAudioDecoded, "OnFirstRemoteAudioDecoded", PutArguments{}, userId, elapsed);
  }
  void OnFirstVideoPacketSend(OrvoEngineVideoTrack track, int elapsed) override {
    Pass(&L::OnFirstVideoPacketSend, "OnFirstVideoPacketSend", PutArguments{}, track, elapsed);
  }
  void OnFirstVideoPacketReceived(const char* userId, OrvoEngineVideoTrack track, int elapsed) override {
    Pass(&L::OnFirstVideoPacketReceived, "OnFirstVideoPacketReceived", PutArguments{}, userId, track, elapsed);
  }
  void OnFirstVideoFrameReceived(const char* userId, OrvoEngineVideoTrack track, int elapsed) override {
    Pass(&L::OnFirstVideoFrameReceived, "OnFirstVideoFrameReceived", PutArguments{}, userId, track, elapsed);
  }
  void OnSignalEventC() override { Pass(&L::OnSignalEventC, "OnSignalEventC", PutArguments{}); }
  void OnSignalEventD() override { Pass(&L::OnSignalEventD, "OnSignalEventD", PutArguments{}); }
  void OnSignalEventE() override { Pass(&L::OnSignalEventE, "OnSignalEventE", PutArguments{}); }
  void OnTwoValuesEvent(int a, int b) override { Pass(&L::OnTwoValuesEvent, "OnTwoValuesEvent", PutArguments{}, a, b); }
  void OnUserValueEventA(const char* userId, int a) override {
    Pass(&L::OnUserValueEventA, "OnUserValueEventA", PutArguments{}, userId, a);
  }
  void OnUserValueEventB(const char* userId, int a) override {
    Pass(&L::OnUserValueEventB, "OnUserValueEventB", PutArguments{}, userId, a);
  }
  void OnUserVideoEnabled(const char* userId, bool enabled) override {
    Pass(&L::OnUserVideoEnabled, "OnUserVideoEnabled", PutArguments{}, userId, enabled);
  }
  void OnUserAudioInterruptedBegin(const char* userId) override {
    Pass(&L::OnUserAudioInterruptedBegin, "OnUserAudioInterruptedBegin", PutArguments{}, userId);
  }
  void OnUserAudioInterruptedEnded(const char* userId) override {
    Pass(&L::OnUserAudioInterruptedEnded, "OnUserAudioInterruptedEnded", PutArguments{}, userId);
  }
  void OnRemoteAudioAccompanyStarted(const char* userId) override {
    Pass(&L::OnRemoteAudioAccompanyStarted, "OnRemoteAudioAccompanyStarted", PutArguments{}, userId);
  }
  void OnRemoteAudioAccompanyFinished(const char* userId) override {
    Pass(&L::OnRemoteAudioAccompanyFinished, "OnRemoteAudioAccompanyFinished", PutArguments{}, userId);
  }
  void OnUserWillResignActive(const char* userId) override {
    Pass(&L::OnUserWillResignActive, "OnUserWillResignActive", PutArguments{}, userId);
  }
  void OnUserWillBecomeActive(const char* userId) override {
    Pass(&L::OnUserWillBecomeActive, "OnUserWillBecomeActive", PutArguments{}, userId);
  }
  void OnUpdateRoleNotify(OrvoEngineClientRole oldRole, OrvoEngineClientRole newRole) override {
    Pass(&L::OnUpdateRoleNotify, "OnUpdateRoleNotify", PutArguments{}, oldRole, newRole);
  }
  void OnEntryListEvent(const EngineEventEntry* entries, int count, int a) override {
    Pass(&L::OnEntryListEvent, "OnEntryListEvent", EntriesWriter{entries, count, a}, entries, count, a);
  }
  void OnTextEvent(const char* text) override { Pass(&L::OnTextEvent, "OnTextEvent", PutArguments{}, text); }
  void OnAudioPlayingStateChanged(OrvoEngineAudioPlayingType type, OrvoEngineAudioPlayingErrorCode error) override {
    Pass(&L::OnAudioPlayingStateChanged, "OnAudioPlayingStateChanged", PutArguments{}, type, error);
  }
  void OnAudioEffectFinished(int effectId) override {
    Pass(&L::OnAudioEffectFinished, "OnAudioEffectFinished", PutArguments{}, effectId);
  }
  void OnLastmileDetectResultWithQuality(OrvoEngineNetworkQuality quality) override {
    Pass(&L::OnLastmileDetectResultWithQuality, "OnLastmileDetectResultWithQuality", PutArguments{}, quality);
  }
  void OnAudioDeviceRecordLevel(int level) override {
    Pass(&L::OnAudioDeviceRecordLevel, "OnAudioDeviceRecordLevel", PutArguments{}, level);
  }
  void OnAudioDevicePlayoutLevel(int level) override {
    Pass(&L::OnAudioDevicePlayoutLevel, "OnAudioDevicePlayoutLevel", PutArguments{}, level);
  }
  void OnAudioDevicePlayoutEnd() override {
    Pass(&L::OnAudioDevicePlayoutEnd, "OnAudioDevicePlayoutEnd", PutArguments{});
  }
  void OnMediaRecordEvent(int event, const char* path) override {
    Pass(&L::OnMediaRecordEvent, "OnMediaRecordEvent", PutArguments{}, event, path);
  }
  void OnRecordEventA(const EngineEventRecordA& record) override {
    Pass(&L::OnRecordEventA, "OnRecordEventA", PutArguments{}, record);
  }
  void OnRecordEventB(const EngineEventRecordB& record) override {
    Pass(&L::OnRecordEventB, "OnRecordEventB", PutArguments{}, record);
  }
  void OnTextRecordEventA(const EngineTextEventRecordA& record) override {
    Pass(&L::OnTextRecordEventA, "OnTextRecordEventA", PutArguments{}, record);
  }
  void OnRecordEventC(const EngineEventRecordC& record) override {
    Pass(&L::OnRecordEventC, "OnRecordEventC", PutArguments{}, record);
  }
  void OnTextRecordEventB(const EngineTextEventRecordB& record) override {
    Pass(&L::OnTextRecordEventB, "OnTextRecordEventB", PutArguments{}, record);
  }
  void OnStartLiveStreamingResult(int result) override {
    Pass(&L::OnStartLiveStreamingResult, "OnStartLiveStreamingResult", PutArguments{}, result);
  }
  void OnMediaExtensionMsgReceived(const char* userId, unsigned char* data, unsigned int length) override {
    Pass(&L::OnMediaExtensionMsgReceived, "OnMediaExtensionMsgReceived", BytesWriter{userId, data, length}, userId,
         data, length);
  }
  void OnIgnoredEventB(int a, int b, int c) override {
    Pass(&L::OnIgnoredEventB, "OnIgnoredEventB", PutArguments{}, a, b, c);
  }
  void OnVideoDeviceStateChanged(const OrvoEngineDeviceInfo& device, OrvoEngineExternalDeviceType type,
                                 OrvoEngineExternalDeviceState state) override {
    Pass(&L::OnVideoDeviceStateChanged, "OnVideoDeviceStateChanged", PutArguments{}, device, type, state);
  }
  void OnDownlinkMessageNotify(const OrvoEngineMessage& message) override {
    Pass(&L::OnDownlinkMessageNotify, "OnDownlinkMessageNotify", PutArguments{}, message);
  }
  void OnUplinkMessageResponse(const OrvoEngineMessageResponse& response) override {
    Pass(&L::OnUplinkMessageResponse, "OnUplinkMessageResponse", PutArguments{}, response);
  }
  void OnResolutionChange(const char* userId, OrvoEngineVideoTrack track, int width, int height) override {
    Pass(&L::OnResolutionChange, "OnResolutionChange", PutArguments{}, userId, track, width, height);
  }
  void OnSnapshotComplete(const char* userId, OrvoEngineVideoTrack track, void* image, int width, int height,
                          bool success) override {
    Pass(&L::OnSnapshotComplete, "OnSnapshotComplete", PutArguments{}, userId, track, image, width, height, success);
  }
  void OnTextTwoValuesEventC(const char* text, int a, int b) override {
    Pass(&L::OnTextTwoValuesEventC, "OnTextTwoValuesEventC", PutArguments{}, text, a, b);
  }
  void OnTextValueEventA(const char* text, int a) override {
    Pass(&L::OnTextValueEventA, "OnTextValueEventA", PutArguments{}, text, a);
  }
  void OnChannelRelayStateChanged(int state, int code, const char* channel) override {
    Pass(&L::OnChannelRelayStateChanged, "OnChannelRelayStateChanged", PutArguments{}, state, code, channel);
  }
  void OnChannelRelayEvent(int event) override {
    Pass(&L::OnChannelRelayEvent, "OnChannelRelayEvent", PutArguments{}, event);
  }
  void OnRemoteVideoChanged(const char* userId, OrvoEngineVideoTrack track, OrvoEngineVideoState state,
                            OrvoEngineVideoReason reason) override {
    Pass(&L::OnRemoteVideoChanged, "OnRemoteVideoChanged", PutArguments{}, userId, track, state, reason);
  }

 private:
  explicit Relay(int number) : number_(number) {}

  template <typename... Params, typename Writer, typename... Values>
  void Pass(void (L::*member)(Params...), const char* name, Writer writer, Values... values) {
    if (Recording()) {
      Line line;
      line.Add("listener%d.%s(", number_, name);
      CallWithLeading<KnownLeadingCount<Params...>()>([&](const auto&... known) { writer.Write(line, known...); },
                                                      values...);
      line.Add(")").Commit();
    }
    if (OrvoEngineEventListener* target = target_) {
      (target->*member)(values...);
    }
  }

  const int number_;
  OrvoEngineEventListener* volatile target_ = nullptr;
};

bool theMakingRelay = false;  // under the lock: the base constructor skips the vendor's

// The relays' vftable: their class's own but for slot 0, the scalar deleting
// destructor, which the compiler makes (destroy, then free if flags bit 0) and
// which here passes the deletion on instead. Filled by the first Make.
constexpr int kListenerSlots = 70;  // the destructor and the 69 callbacks
void* theRelayVftable[kListenerSlots] = {};

// Slot 0's convention: __thiscall, the relay in ecx and the flags on the stack.
void* __thiscall RelayDeletingDestructor(Relay* relay, unsigned flags) { return relay->PassDeletion(flags); }

Relay* Relay::Make(int number) {
  ::msabi::Locked locked;
  theMakingRelay = true;
  Relay* relay = new Relay(number);
  theMakingRelay = false;
  void**& vftable = *reinterpret_cast<void***>(relay);
  if (theRelayVftable[0] == nullptr) {
    for (int slot = 1; slot < kListenerSlots; ++slot) {
      theRelayVftable[slot] = vftable[slot];
    }
    theRelayVftable[0] = reinterpret_cast<void*>(&RelayDeletingDestructor);
  }
  vftable = theRelayVftable;
  return relay;
}

}  // namespace

void* VendorDefault(int slot) { return theVendorBaseVftable != nullptr ? theVendorBaseVftable[slot] : nullptr; }

void* VendorDefaultOrSkip(int slot) {
  void* function = VendorDefault(slot);
  return function != nullptr ? function : reinterpret_cast<void*>(&SkipLeave);
}

void NoteVendorBaseVftable(void** vftable) { theVendorBaseVftable = vftable; }

bool MakingRelay() { return theMakingRelay; }

OrvoEngineEventListener* NewRelay(int number) { return Relay::Make(number); }

void SetRelayTarget(OrvoEngineEventListener* relay, OrvoEngineEventListener* target) {
  static_cast<Relay*>(relay)->SetTarget(target);
}

}  // namespace tap::msabi

// The thunks' helpers (tap/Forward.h): called by name from their assembly.
extern "C" void* lumo_tap_msabi_forward_relay_leave(void** receiver, int result) {
  return tap::msabi::Relay::ForwardLeave(receiver, result);
}
