#include "tap/TapListener.h"

#include <cstddef>
#include <utility>

#include "engine/OwnRecords.h"
#include "tap/EventRecord.h"
#include "tap/Forward.h"
#include "tap/Vendor.h"

namespace tap {
namespace {

using L = OrvoRTCSdk::OrvoEngineEventListener;
using transcript::LineBuilder;

thread_local bool theRelayUnderConstruction = false;

// The vendor's listener-base vtable, seen when the vendor's base constructor ran
// on an object: its entries are the vendor's default callbacks.
std::atomic<void**> theVendorBaseVtable{nullptr};
// Each slot's vendor function, once found (tap::VendorOwn).
constexpr std::size_t kListenerSlots = 70;
std::atomic<void*> theVendorDefaults[kListenerSlots] = {};

// Where no vendor default is known yet: OnLeaveChannelResult with its declared
// record, doing nothing (on 32-bit Windows it clears the declared size).
#if defined(_WIN32) && defined(__i386__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"  // thiscall on a plain function: what the vtable calls
__attribute__((thiscall)) void SkipLeave(L* /*self*/, int /*result*/, OrvoRTCSdk::OrvoEngineStats /*stats*/) {}
#pragma GCC diagnostic pop
#else
void SkipLeave(L* /*self*/, int /*result*/, OrvoRTCSdk::OrvoEngineStats /*stats*/) {}
#endif

}  // namespace

bool ConstructingRelay() { return theRelayUnderConstruction; }

void NoteVendorBaseVtable(void** vtable) { theVendorBaseVtable.store(vtable); }

void* VendorDefault(std::size_t slot) {
  void** vtable = theVendorBaseVtable.load();
  if (vtable == nullptr) {
    return nullptr;
  }
  void* function = theVendorDefaults[slot].load();
  if (function == nullptr) {
    function = VendorOwn(vtable[slot]);
    theVendorDefaults[slot].store(function);
  }
  return function;
}

void* VendorDefaultOrSkip(std::size_t slot) {
  void* function = VendorDefault(slot);
  return function != nullptr ? function : reinterpret_cast<void*>(&SkipLeave);
}

ListenerRelay* NewRelay(int number) {
  theRelayUnderConstruction = true;
  auto* relay = new ListenerRelay(number);
  theRelayUnderConstruction = false;
  return relay;
}

ListenerRelay::ListenerRelay(int number) : number_(number) {}

EventHead ListenerRelay::Head(payload::Literal name) const { return {number_, name}; }

template <typename... Params, typename... Args>
void ListenerRelay::Relay(void (L::*member)(Params...), payload::Literal name, Args&&... args) {
  Recorder& recorder = Recorder::Get();
  if (recorder.on()) {
    // The arguments before any record of the engine's own (engine/OwnRecords.h).
    OrvoRTCSdk::CallWithLeading<OrvoRTCSdk::KnownLeadingCount<Params...>()>(
        [&](const auto&... known) { RecordEvent<kRelayEvents>(recorder, Ticks(), Head(name), known...); }, args...);
  }
  if (L* target = target_.load()) {
    (target->*member)(std::forward<Args>(args)...);
  }
}

void* ListenerRelay::DeletingDestructorSlot(unsigned flags) {
  Recorder& recorder = Recorder::Get();
  if (recorder.on()) {
    RecordEvent<kRelayEvents>(recorder, Ticks(), Head("DeletingDestructorSlot"), flags);
  }
  L* target = target_.exchange(nullptr);
  return target != nullptr ? target->DeletingDestructorSlot(flags) : nullptr;
}

void ListenerRelay::OnEntryListEvent(const OrvoRTCSdk::EngineEventEntry* entries, int count, int a) {
  Recorder& recorder = Recorder::Get();
  if (recorder.on()) {
    LineBuilder body;
    transcript::PutEntries(body, entries, count);
    RecordEventBody<kRelayEvents>(recorder, Ticks(), Head("OnEntryListEvent"),
                                  body.Add(", ").Int(count).Add(", ").Int(a).view());
  }
  if (L* target = target_.load()) {
    target->OnEntryListEvent(entries, count, a);
  }
}

void ListenerRelay::OnMediaExtensionMsgReceived(const char* userId, unsigned char* data, unsigned int length) {
  Recorder& recorder = Recorder::Get();
  if (recorder.on()) {
    LineBuilder body;
    body.Quoted(userId).Add(", ").Bytes(data, length).Add(", ").Unsigned(length);
    RecordEventBody<kRelayEvents>(recorder, Ticks(), Head("OnMediaExtensionMsgReceived"), body.view());
  }
  if (L* target = target_.load()) {
    target->OnMediaExtensionMsgReceived(userId, data, length);
  }
}

void ListenerRelay::OnJoinChannelResult(int result, const char* channel, int elapsed) {
  Relay(&L::OnJoinChannelResult, "OnJoinChannelResult", result, channel, elapsed);
}
// The stats record's layout is the engine's: its slot is a thunk (tap/Forward.h)
// that passes every argument on untouched, the result the only one recorded.
__attribute__((naked)) void ListenerRelay::OnLeaveChannelResult(int /*result*/, OrvoRTCSdk::OrvoEngineStats /*stats*/) {
  asm(LUMO_TAP_FORWARD_THUNK("lumo_tap_forward_relay_leave"));
}

void* ListenerRelay::ForwardLeave(void** receiver, int result) {
  auto* relay = static_cast<ListenerRelay*>(static_cast<L*>(*receiver));
  Recorder& recorder = Recorder::Get();
  if (recorder.on()) {
    RecordEvent<kRelayEvents>(recorder, Ticks(), relay->Head("OnLeaveChannelResult"), result);
  }
  const std::size_t slot = SlotOf(&L::OnLeaveChannelResult);
  if (L* target = relay->target_.load()) {
    *receiver = target;
    return (*reinterpret_cast<void***>(target))[slot];
  }
  return VendorDefaultOrSkip(slot);
}
void ListenerRelay::OnIgnoredEventA(int a, int b) { Relay(&L::OnIgnoredEventA, "OnIgnoredEventA", a, b); }
void ListenerRelay::OnTextValueEventB(const char* text, int a) {
  Relay(&L::OnTextValueEventB, "OnTextValueEventB", text, a);
}
void ListenerRelay::OnAudioPublishStateChanged(OrvoRTCSdk::OrvoEnginePublishState oldState,
                                               OrvoRTCSdk::OrvoEnginePublishState newState, int elapsed,
                                               const char* channel) {
  Relay(&L::OnAudioPublishStateChanged, "OnAudioPublishStateChanged", oldState, newState, elapsed, channel);
}
void ListenerRelay::OnVideoPublishStateChanged(OrvoRTCSdk::OrvoEnginePublishState oldState,
                                               OrvoRTCSdk::OrvoEnginePublishState newState, int elapsed,
                                               const char* channel) {
  Relay(&L::OnVideoPublishStateChanged, "OnVideoPublishStateChanged", oldState, newState, elapsed, channel);
}
void ListenerRelay::OnDualStreamPublishStateChanged(OrvoRTCSdk::OrvoEnginePublishState oldState,
                                                    OrvoRTCSdk::OrvoEnginePublishState newState, int elapsed,
                                                    const char* channel) {
  Relay(&L::OnDualStreamPublishStateChanged, "OnDualStreamPublishStateChanged", oldState, newState, elapsed, channel);
}
void ListenerRelay::OnScreenSharePublishStateChanged(OrvoRTCSdk::OrvoEnginePublishState oldState,
                                                     OrvoRTCSdk::OrvoEnginePublishState newState, int elapsed,
                                                     const char* channel) {
  Relay(&L::OnScreenSharePublishStateChanged, "OnScreenSharePublishStateChanged", oldState, newState, elapsed, channel);
}
void ListenerRelay::OnScreenSharePublishStateChangedWithInfo(OrvoRTCSdk::OrvoEnginePublishState oldState,
                                                             OrvoRTCSdk::OrvoEnginePublishState newState, int elapsed,
                                                             const char* channel,
                                                             OrvoRTCSdk::OrvoEngineScreenShareInfo& info) {
  Relay(&L::OnScreenSharePublishStateChangedWithInfo, "OnScreenSharePublishStateChangedWithInfo", oldState, newState,
        elapsed, channel, info);
}
void ListenerRelay::OnTextTwoValuesEventA(const char* text, int a, int b) {
  Relay(&L::OnTextTwoValuesEventA, "OnTextTwoValuesEventA", text, a, b);
}
void ListenerRelay::OnAudioSubscribeStateChanged(const char* userId, OrvoRTCSdk::OrvoEngineSubscribeState oldState,
                                                 OrvoRTCSdk::OrvoEngineSubscribeState newState, int elapsed,
                                                 const char* channel) {
  Relay(&L::OnAudioSubscribeStateChanged, "OnAudioSubscribeStateChanged", userId, oldState, newState, elapsed, channel);
}
void ListenerRelay::OnVideoSubscribeStateChanged(const char* userId, OrvoRTCSdk::OrvoEngineSubscribeState oldState,
                                                 OrvoRTCSdk::OrvoEngineSubscribeState newState, int elapsed,
                                                 const char* channel) {
  Relay(&L::OnVideoSubscribeStateChanged, "OnVideoSubscribeStateChanged", userId, oldState, newState, elapsed, channel);
}
void ListenerRelay::OnScreenShareSubscribeStateChanged(const char* userId,
                                                       OrvoRTCSdk::OrvoEngineSubscribeState oldState,
                                                       OrvoRTCSdk::OrvoEngineSubscribeState newState, int elapsed,
                                                       const char* channel) {
  Relay(&L::OnScreenShareSubscribeStateChanged, "OnScreenShareSubscribeStateChanged", userId, oldState, newState,
        elapsed, channel);
}
void ListenerRelay::OnSubscribeStreamTypeChanged(const char* userId, OrvoRTCSdk::OrvoEngineVideoStreamType oldType,
                                                 OrvoRTCSdk::OrvoEngineVideoStreamType newType, int elapsed,
                                                 const char* channel) {
  Relay(&L::OnSubscribeStreamTypeChanged, "OnSubscribeStreamTypeChanged", userId, oldType, newType, elapsed, channel);
}
void ListenerRelay::OnTextTwoValuesEventB(const char* text, int a, int b) {
  Relay(&L::OnTextTwoValuesEventB, "OnTextTwoValuesEventB", text, a, b);
}
void ListenerRelay::OnValueEvent(int a) { Relay(&L::OnValueEvent, "OnValueEvent", a); }
void ListenerRelay::OnValueTextEventA(int a, const char* text) {
  Relay(&L::OnValueTextEventA, "OnValueTextEventA", a, text);
}
void ListenerRelay::OnValueTextEventB(int a, const char* text) {
  Relay(&L::OnValueTextEventB, "OnValueTextEventB", a, text);
}
void ListenerRelay::OnSignalEventA() { Relay(&L::OnSignalEventA, "OnSignalEventA"); }
void ListenerRelay::OnSignalEventB() { Relay(&L::OnSignalEventB, "OnSignalEventB"); }
void ListenerRelay::OnTextFourValuesEvent(const char* text, int a, int b, int c, int d) {
  Relay(&L::OnTextFourValuesEvent, "OnTextFourValuesEvent", text, a, b, c, d);
}
void ListenerRelay::OnThreeValuesEvent(int a, int b, int c) {
  Relay(&L::OnThreeValuesEvent, "OnThreeValuesEvent", a, b, c);
}
void ListenerRelay::OnFirstAudioPacketSend(int elapsed) {
  Relay(&L::OnFirstAudioPacketSend, "OnFirstAudioPacketSend", elapsed);
}
void ListenerRelay::OnFirstAudioPacketReceived(const char* userId, int elapsed) {
  Relay(&L::OnFirstAudioPacketReceived, "OnFirstAudioPacketReceived", userId, elapsed);
}
void ListenerRelay::OnFirstRemoteAudioDecoded(const char* userId, int elapsed) {
  Relay(&L::OnFirstRemoteAudioDecoded, "OnFirstRemoteAudioDecoded", userId, elapsed);
}
void ListenerRelay::OnFirstVideoPacketSend(OrvoRTCSdk::OrvoEngineVideoTrack track, int elapsed) {
  Relay(&L::OnFirstVideoPacketSend, "OnFirstVideoPacketSend", track, elapsed);
}
void ListenerRelay::OnFirstVideoPacketReceived(const char* userId, OrvoRTCSdk::OrvoEngineVideoTrack track,
                                               int elapsed) {
  Relay(&L::OnFirstVideoPacketReceived, "OnFirstVideoPacketReceived", userId, track, elapsed);
}
void ListenerRelay::OnFirstVideoFrameReceived(const char* userId, OrvoRTCSdk::OrvoEngineVideoTrack track, int elapsed) {
  Relay(&L::OnFirstVideoFrameReceived, "OnFirstVideoFrameReceived", userId, track, elapsed);
}
void ListenerRelay::OnSignalEventC() { Relay(&L::OnSignalEventC, "OnSignalEventC"); }
void ListenerRelay::OnSignalEventD() { Relay(&L::OnSignalEventD, "OnSignalEventD"); }
void ListenerRelay::OnSignalEventE() { Relay(&L::OnSignalEventE, "OnSignalEventE"); }
void ListenerRelay::OnTwoValuesEvent(int a, int b) { Relay(&L::OnTwoValuesEvent, "OnTwoValuesEvent", a, b); }
void ListenerRelay::OnUserValueEventA(const char* userId, int a) {
  Relay(&L::OnUserValueEventA, "OnUserValueEventA", userId, a);
}
void ListenerRelay::OnUserValueEventB(const char* userId, int a) {
  Relay(&L::OnUserValueEventB, "OnUserValueEventB", userId, a);
}
void ListenerRelay::OnUserVideoEnabled(const char* userId, bool enabled) {
  Relay(&L::OnUserVideoEnabled, "OnUserVideoEnabled", userId, enabled);
}
void ListenerRelay::OnUserAudioInterruptedBegin(const char* userId) {
  Relay(&L::OnUserAudioInterruptedBegin, "OnUserAudioInterruptedBegin", userId);
}
void ListenerRelay::OnUserAudioInterruptedEnded(const char* userId) {
  Relay(&L::OnUserAudioInterruptedEnded, "OnUserAudioInterruptedEnded", userId);
}
void ListenerRelay::OnRemoteAudioAccompanyStarted(const char* userId) {
  Relay(&L::OnRemoteAudioAccompanyStarted, "OnRemoteAudioAccompanyStarted", userId);
}
void ListenerRelay::OnRemoteAudioAccompanyFinished(const char* userId) {
  Relay(&L::OnRemoteAudioAccompanyFinished, "OnRemoteAudioAccompanyFinished", userId);
}
void ListenerRelay::OnUserWillResignActive(const char* userId) {
  Relay(&L::OnUserWillResignActive, "OnUserWillResignActive", userId);
}
void ListenerRelay::OnUserWillBecomeActive(const char* userId) {
  Relay(&L::OnUserWillBecomeActive, "OnUserWillBecomeActive", userId);
}
void ListenerRelay::OnUpdateRoleNotify(OrvoRTCSdk::OrvoEngineClientRole oldRole,
                                       OrvoRTCSdk::OrvoEngineClientRole newRole) {
  Relay(&L::OnUpdateRoleNotify, "OnUpdateRoleNotify", oldRole, newRole);
}
void ListenerRelay::OnTextEvent(const char* text) { Relay(&L::OnTextEvent, "OnTextEvent", text); }
void ListenerRelay::OnAudioPlayingStateChanged(OrvoRTCSdk::OrvoEngineAudioPlayingType type,
                                               OrvoRTCSdk::OrvoEngineAudioPlayingErrorCode error) {
  Relay(&L::OnAudioPlayingStateChanged, "OnAudioPlayingStateChanged", type, error);
}
void ListenerRelay::OnAudioEffectFinished(int effectId) {
  Relay(&L::OnAudioEffectFinished, "OnAudioEffectFinished", effectId);
}
void ListenerRelay::OnLastmileDetectResultWithQuality(OrvoRTCSdk::OrvoEngineNetworkQuality quality) {
  Relay(&L::OnLastmileDetectResultWithQuality, "OnLastmileDetectResultWithQuality", quality);
}
void ListenerRelay::OnAudioDeviceRecordLevel(int level) {
  Relay(&L::OnAudioDeviceRecordLevel, "OnAudioDeviceRecordLevel", level);
}
void ListenerRelay::OnAudioDevicePlayoutLevel(int level) {
  Relay(&L::OnAudioDevicePlayoutLevel, "OnAudioDevicePlayoutLevel", level);
}
void ListenerRelay::OnAudioDevicePlayoutEnd() { Relay(&L::OnAudioDevicePlayoutEnd, "OnAudioDevicePlayoutEnd"); }
void ListenerRelay::OnMediaRecordEvent(int event, const char* path) {
  Relay(&L::OnMediaRecordEvent, "OnMediaRecordEvent", event, path);
}
void ListenerRelay::OnRecordEventA(const OrvoRTCSdk::EngineEventRecordA& record) {
  Relay(&L::OnRecordEventA, "OnRecordEventA", record);
}
void ListenerRelay::OnRecordEventB(const OrvoRTCSdk::EngineEventRecordB& record) {
  Relay(&L::OnRecordEventB, "OnRecordEventB", record);
}
void ListenerRelay::OnTextRecordEventA(const OrvoRTCSdk::EngineTextEventRecordA& record) {
  Relay(&L::OnTextRecordEventA, "OnTextRecordEventA", record);
}
void ListenerRelay::OnRecordEventC(const OrvoRTCSdk::EngineEventRecordC& record) {
  Relay(&L::OnRecordEventC, "OnRecordEventC", record);
}
void ListenerRelay::OnTextRecordEventB(const OrvoRTCSdk::EngineTextEventRecordB& record) {
  Relay(&L::OnTextRecordEventB, "OnTextRecordEventB", record);
}
void ListenerRelay::OnStartLiveStreamingResult(int result) {
  Relay(&L::OnStartLiveStreamingResult, "OnStartLiveStreamingResult", result);
}
void ListenerRelay::OnIgnoredEventB(int a, int b, int c) { Relay(&L::OnIgnoredEventB, "OnIgnoredEventB", a, b, c); }
void ListenerRelay::OnVideoDeviceStateChanged(const OrvoRTCSdk::OrvoEngineDeviceInfo& device,
                                              OrvoRTCSdk::OrvoEngineExternalDeviceType type,
                                              OrvoRTCSdk::OrvoEngineExternalDeviceState state) {
  Relay(&L::OnVideoDeviceStateChanged, "OnVideoDeviceStateChanged", device, type, state);
}
void ListenerRelay::OnDownlinkMessageNotify(const OrvoRTCSdk::OrvoEngineMessage& message) {
  Relay(&L::OnDownlinkMessageNotify, "OnDownlinkMessageNotify", message);
}
void ListenerRelay::OnUplinkMessageResponse(const OrvoRTCSdk::OrvoEngineMessageResponse& response) {
  Relay(&L::OnUplinkMessageResponse, "OnUplinkMessageResponse", response);
}
void ListenerRelay::OnResolutionChange(const char* userId, OrvoRTCSdk::OrvoEngineVideoTrack track, int width,
                                       int height) {
  Relay(&L::OnResolutionChange, "OnResolutionChange", userId, track, width, height);
}
void ListenerRelay::OnSnapshotComplete(const char* userId, OrvoRTCSdk::OrvoEngineVideoTrack track, void* image,
                                       int width, int height, bool success) {
  Relay(&L::OnSnapshotComplete, "OnSnapshotComplete", userId, track, image, width, height, success);
}
void ListenerRelay::OnTextTwoValuesEventC(const char* text, int a, int b) {
  Relay(&L::OnTextTwoValuesEventC, "OnTextTwoValuesEventC", text, a, b);
}
void ListenerRelay::OnTextValueEventA(const char* text, int a) {
  Relay(&L::OnTextValueEventA, "OnTextValueEventA", text, a);
}
void ListenerRelay::OnChannelRelayStateChanged(int state, int code, const char* channel) {
  Relay(&L::OnChannelRelayStateChanged, "OnChannelRelayStateChanged", state, code, channel);
}
void ListenerRelay::OnChannelRelayEvent(int event) { Relay(&L::OnChannelRelayEvent, "OnChannelRelayEvent", event); }
void ListenerRelay::OnRemoteVideoChanged(const char* userId, OrvoRTCSdk::OrvoEngineVideoTrack track,
                                         OrvoRTCSdk::OrvoEngineVideoState state,
                                         OrvoRTCSdk::OrvoEngineVideoReason reason) {
  Relay(&L::OnRemoteVideoChanged, "OnRemoteVideoChanged", userId, track, state, reason);
}

}  // namespace tap

extern "C" void* lumo_tap_forward_relay_leave(void** receiver, int result) {
  return tap::ListenerRelay::ForwardLeave(receiver, result);
}
