// The engine library's own functions, as the Microsoft-ABI tap exports them
// under their Microsoft names, as the g++ tap's tap/Statics.cpp: the engine's
// statics, String, the listener base's constructor, destructor and default
// callbacks, and the Microsoft-ABI stand-in's control functions. Each forwards
// to the vendor DLL's function of the same name; the default callbacks run the
// vendor's own, found in the vftable that the vendor's base constructor installs.
#include "engine/OrvoEngine.h"
#include "engine/OwnRecords.h"
#include "simengine/msabi/MsabiEngineControl.h"
#include "tap/Forward.h"
#include "tap/msabi/Line.h"
#include "tap/msabi/Platform.h"
#include "tap/msabi/Recorder.h"
#include "tap/msabi/TapListener.h"
#include "tap/msabi/TapObjects.h"
#include "tap/msabi/Vendor.h"
#include "tap/msabi/VendorNames.h"

namespace tap::msabi {
namespace {

using namespace OrvoRTCSdk;
using L = OrvoEngineEventListener;

// String's other operations, which lumo_media never calls: each is looked up
// when first called, so that a vendor DLL without them still serves.
constexpr const char* kStringDefault = "??0String@OrvoRTCSdk@@QAE@XZ";
constexpr const char* kStringFromText = "??0String@OrvoRTCSdk@@QAE@PBD@Z";
constexpr const char* kStringCopy = "??0String@OrvoRTCSdk@@QAE@ABV01@@Z";
constexpr const char* kStringAssign = "??4String@OrvoRTCSdk@@QAEAAV01@ABV01@@Z";

// A default callback: recorded as the base's operation, then run by the vendor's own.
template <typename... Params, typename Writer, typename... Values>
void BaseDefault(int slot, void (L::*)(Params...), const char* name, L* self, Writer writer, Values... values) {
  if (Recording()) {
    Line line;
    line.Add("OrvoEngineEventListener::%s(", name);
    // The arguments before any record of the engine's own (engine/OwnRecords.h).
    CallWithLeading<KnownLeadingCount<Params...>()>([&](const auto&... known) { writer.Write(line, known...); },
                                                    values...);
    line.Add(")").Commit();
  }
  if (void* function = VendorDefault(slot)) {
    reinterpret_cast<void(__thiscall*)(L*, Params...)>(function)(self, values...);
  }
}

}  // namespace
}  // namespace tap::msabi

extern "C" void* lumo_tap_msabi_forward_base_leave(void** /*receiver*/, int result) {
  if (tap::msabi::Recording()) {
    tap::msabi::Line line;
    line.Add("OrvoEngineEventListener::OnLeaveChannelResult(%d)", result).Commit();
  }
  return tap::msabi::VendorDefaultOrSkip(tap::msabi::kLeaveSlot);
}

namespace OrvoRTCSdk {

using tap::msabi::Line;
using tap::msabi::Recording;

OrvoEngine* OrvoEngine::Create(const char* config) {
  Line line;
  OrvoEngine* engine = nullptr;
  const char* name = "null";
  if (tap::msabi::VendorComplete()) {
    if (OrvoEngine* vendor = tap::msabi::Vendor<OrvoEngine* (*)(const char*)>(tap::msabi::kCreate)(config)) {
      engine = tap::msabi::WrapEngine(vendor, &name);
    }
  }
  if (Recording()) {
    line.Add("OrvoEngine::Create(").Quoted(config).Add(") -> %s", name).Commit();
  }
  return engine;
}

void OrvoEngine::SetLogLevel(OrvoEngineLogLevel level) {
  Line line;
  if (auto set = tap::msabi::Vendor<void (*)(OrvoEngineLogLevel)>(tap::msabi::kSetLogLevel)) {
    set(level);
  }
  if (Recording()) {
    line.Add("OrvoEngine::SetLogLevel(%d)", static_cast<int>(level)).Commit();
  }
}

int OrvoEngine::SetLogDirPath(const char* path) {
  Line line;
  auto set = tap::msabi::Vendor<int (*)(const char*)>(tap::msabi::kSetLogDirPath);
  const int answer = set != nullptr ? set(path) : -1;
  if (Recording()) {
    line.Add("OrvoEngine::SetLogDirPath(").Quoted(path).Add(") = %d", answer).Commit();
  }
  return answer;
}

String::String() : data_(nullptr), size_(0), reserved_(0) {
  if (auto construct = tap::msabi::Vendor<void(__thiscall*)(String*)>(tap::msabi::kStringDefault)) {
    construct(this);
  }
}
String::String(const char* text) : data_(nullptr), size_(0), reserved_(0) {
  if (auto construct = tap::msabi::Vendor<void(__thiscall*)(String*, const char*)>(tap::msabi::kStringFromText)) {
    construct(this, text);
  }
}
String::String(const String& other) : data_(nullptr), size_(0), reserved_(0) {
  if (auto copy = tap::msabi::Vendor<void(__thiscall*)(String*, const String*)>(tap::msabi::kStringCopy)) {
    copy(this, &other);
  }
}
String& String::operator=(const String& other) {
  if (auto assign = tap::msabi::Vendor<String*(__thiscall*)(String*, const String*)>(tap::msabi::kStringAssign)) {
    assign(this, &other);
  }
  return *this;
}
String::~String() {
  if (auto destroy = tap::msabi::Vendor<void(__thiscall*)(String*)>(tap::msabi::kStringDestroy)) {
    destroy(this);
  }
}
const char* String::c_str() const {
  auto text = tap::msabi::Vendor<const char*(__thiscall*)(const String*)>(tap::msabi::kStringText);
  // Without the vendor's, the bytes as constructed here: empty.
  return text != nullptr ? text(this) : (size_ == 0 ? data_ : nullptr);
}

OrvoEngineEventListener::OrvoEngineEventListener() {
  if (tap::msabi::MakingRelay()) {
    return;  // the tap's own relay: the vendor sees lumo_media's listener only
  }
  if (Recording()) {
    Line().Add("OrvoEngineEventListener::OrvoEngineEventListener()").Commit();
  }
  if (auto construct = tap::msabi::Vendor<void(__thiscall*)(OrvoEngineEventListener*)>(tap::msabi::kBaseConstruct)) {
    void** own = *reinterpret_cast<void***>(this);
    construct(this);
    tap::msabi::NoteVendorBaseVftable(*reinterpret_cast<void***>(this));
    *reinterpret_cast<void***>(this) = own;
  }
}

OrvoEngineEventListener::~OrvoEngineEventListener() {
  if (Recording()) {
    Line().Add("OrvoEngineEventListener::~OrvoEngineEventListener()").Commit();
  }
  if (auto destroy = tap::msabi::Vendor<void(__thiscall*)(OrvoEngineEventListener*)>(tap::msabi::kBaseDestroy)) {
    destroy(this);
  }
}

using tap::msabi::BaseDefault;
using tap::msabi::BytesWriter;
using tap::msabi::EntriesWriter;
using tap::msabi::L;
using tap::msabi::PutArguments;

void OrvoEngineEventListener::OnJoinChannelResult(int result, const char* channel, int elapsed) {
  BaseDefault(1, &L::OnJoinChannelResult, "OnJoinChannelResult", this, PutArguments{}, result, channel, elapsed);
}

// The stats record's layout is the engine's: forwarded by a thunk (tap/Forward.h)
// to the vendor's default, every argument untouched, the result the only one recorded.
__attribute__((naked)) void OrvoEngineEventListener::OnLeaveChannelResult(int /*result*/, OrvoEngineStats /*stats*/) {
  asm(LUMO_TAP_FORWARD_THUNK("lumo_tap_msabi_forward_base_leave"));
}

void OrvoEngineEventListener::OnIgnoredEventA(int a, int b) {
  BaseDefault(3, &L::OnIgnoredEventA, "OnIgnoredEventA", this, PutArguments{}, a, b);
}

void OrvoEngineEventListener::OnTextValueEventB(const char* text, int a) {
  BaseDefault(4, &L::OnTextValueEventB, "OnTextValueEventB", this, PutArguments{}, text, a);
}

void OrvoEngineEventListener::OnAudioPublishStateChanged(OrvoEnginePublishState oldState,
                                                         OrvoEnginePublishState newState, int elapsed,
                                                         const char* channel) {
  BaseDefault(5, &L::OnAudioPublishStateChanged, "OnAudioPublishStateChanged", this, PutArguments{}, oldState, newState,
              elapsed, channel);
}

void OrvoEngineEventListener::OnVideoPublishStateChanged(OrvoEnginePublishState oldState,
                                                         OrvoEnginePublishState newState, int elapsed,
                                                         const char* channel) {
  BaseDefault(6, &L::OnVideoPublishStateChanged, "OnVideoPublishStateChanged", this, PutArguments{}, oldState, newState,
              elapsed, channel);
}

void OrvoEngineEventListener::OnDualStreamPublishStateChanged(OrvoEnginePublishState oldState,
                                                              OrvoEnginePublishState newState, int elapsed,
                                                              const char* channel) {
  BaseDefault(7, &L::OnDualStreamPublishStateChanged, "OnDualStreamPublishStateChanged", this, PutArguments{}, oldState,
              newState, elapsed, channel);
}

void OrvoEngineEventListener::OnScreenSharePublishStateChanged(OrvoEnginePublishState oldState,
                                                               OrvoEnginePublishState newState, int elapsed,
                                                               const char* channel) {
  BaseDefault(8, &L::OnScreenSharePublishStateChanged, "OnScreenSharePublishStateChanged", this, PutArguments{},
              oldState, newState, elapsed, channel);
}

void OrvoEngineEventListener::OnScreenSharePublishStateChangedWithInfo(OrvoEnginePublishState oldState,
                                                                       OrvoEnginePublishState newState, int elapsed,
                                                                       const char* channel,
                                                                       OrvoEngineScreenShareInfo& info) {
  BaseDefault(9, &L::OnScreenSharePublishStateChangedWithInfo, "OnScreenSharePublishStateChangedWithInfo", this,
              PutArguments{}, oldState, newState, elapsed, channel, info);
}

void OrvoEngineEventListener::OnTextTwoValuesEventA(const char* text, int a, int b) {
  BaseDefault(10, &L::OnTextTwoValuesEventA, "OnTextTwoValuesEventA", this, PutArguments{}, text, a, b);
}

void OrvoEngineEventListener::OnAudioSubscribeStateChanged(const char* userId, OrvoEngineSubscribeState oldState,
                                                           OrvoEngineSubscribeState newState, int elapsed,
                                                           const char* channel) {
  BaseDefault(11, &L::OnAudioSubscribeStateChanged, "OnAudioSubscribeStateChanged", this, PutArguments{}, userId,
              oldState, newState, elapsed, channel);
}

void OrvoEngineEventListener::OnVideoSubscribeStateChanged(const char* userId, OrvoEngineSubscribeState oldState,
                                                           OrvoEngineSubscribeState newState, int elapsed,
                                                           const char* channel) {
  BaseDefault(12, &L::OnVideoSubscribeStateChanged, "OnVideoSubscribeStateChanged", this, PutArguments{}, userId,
              oldState, newState, elapsed, channel);
}

void OrvoEngineEventListener::OnScreenShareSubscribeStateChanged(const char* userId, OrvoEngineSubscribeState oldState,
                                                                 OrvoEngineSubscribeState newState, int elapsed,
                                                                 const char* channel) {
  BaseDefault(13, &L::OnScreenShareSubscribeStateChanged, "OnScreenShareSubscribeStateChanged", this, PutArguments{},
              userId, oldState, newState, elapsed, channel);
}

void OrvoEngineEventListener::OnSubscribeStreamTypeChanged(const char* userId, OrvoEngineVideoStreamType oldType,
                                                           OrvoEngineVideoStreamType newType, int elapsed,
                                                           const char* channel) {
  BaseDefault(14, &L::OnSubscribeStreamTypeChanged, "OnSubscribeStreamTypeChanged", this, PutArguments{}, userId,
              oldType, newType, elapsed, channel);
}

void OrvoEngineEventListener::OnTextTwoValuesEventB(const char* text, int a, int b) {
  BaseDefault(15, &L::OnTextTwoValuesEventB, "OnTextTwoValuesEventB", this, PutArguments{}, text, a, b);
}

void OrvoEngineEventListener::OnValueEvent(int a) {
  BaseDefault(16, &L::OnValueEvent, "OnValueEvent", this, PutArguments{}, a);
}

void OrvoEngineEventListener::OnValueTextEventA(int a, const char* text) {
  BaseDefault(17, &L::OnValueTextEventA, "OnValueTextEventA", this, PutArguments{}, a, text);
}

void OrvoEngineEventListener::OnValueTextEventB(int a, const char* text) {
  BaseDefault(18, &L::OnValueTextEventB, "OnValueTextEventB", this, PutArguments{}, a, text);
}

void OrvoEngineEventListener::OnSignalEventA() {
  BaseDefault(19, &L::OnSignalEventA, "OnSignalEventA", this, PutArguments{});
}

void OrvoEngineEventListener::OnSignalEventB() {
  BaseDefault(20, &L::OnSignalEventB, "OnSignalEventB", this, PutArguments{});
}

void OrvoEngineEventListener::OnTextFourValuesEvent(const char* text, int a, int b, int c, int d) {
  BaseDefault(21, &L::OnTextFourValuesEvent, "OnTextFourValuesEvent", this, PutArguments{}, text, a, b, c, d);
}

void OrvoEngineEventListener::OnThreeValuesEvent(int a, int b, int c) {
  BaseDefault(22, &L::OnThreeValuesEvent, "OnThreeValuesEvent", this, PutArguments{}, a, b, c);
}

void OrvoEngineEventListener::OnFirstAudioPacketSend(int elapsed) {
  BaseDefault(23, &L::OnFirstAudioPacketSend, "OnFirstAudioPacketSend", this, PutArguments{}, elapsed);
}

void OrvoEngineEventListener::OnFirstAudioPacketReceived(const char* userId, int elapsed) {
  BaseDefault(24, &L::OnFirstAudioPacketReceived, "OnFirstAudioPacketReceived", this, PutArguments{}, userId, elapsed);
}

void OrvoEngineEventListener::OnFirstRemoteAudioDecoded(const char* userId, int elapsed) {
  BaseDefault(25, &L::OnFirstRemoteAudioDecoded, "OnFirstRemoteAudioDecoded", this, PutArguments{}, userId, elapsed);
}

void OrvoEngineEventListener::OnFirstVideoPacketSend(OrvoEngineVideoTrack track, int elapsed) {
  BaseDefault(26, &L::OnFirstVideoPacketSend, "OnFirstVideoPacketSend", this, PutArguments{}, track, elapsed);
}

void OrvoEngineEventListener::OnFirstVideoPacketReceived(const char* userId, OrvoEngineVideoTrack track, int elapsed) {
  BaseDefault(27, &L::OnFirstVideoPacketReceived, "OnFirstVideoPacketReceived", this, PutArguments{}, userId, track,
              elapsed);
}

void OrvoEngineEventListener::OnFirstVideoFrameReceived(const char* userId, OrvoEngineVideoTrack track, int elapsed) {
  BaseDefault(28, &L::OnFirstVideoFrameReceived, "OnFirstVideoFrameReceived", this, PutArguments{}, userId, track,
              elapsed);
}

void OrvoEngineEventListener::OnSignalEventC() {
  BaseDefault(29, &L::OnSignalEventC, "OnSignalEventC", this, PutArguments{});
}

void OrvoEngineEventListener::OnSignalEventD() {
  BaseDefault(30, &L::OnSignalEventD, "OnSignalEventD", this, PutArguments{});
}

void OrvoEngineEventListener::OnSignalEventE() {
  BaseDefault(31, &L::OnSignalEventE, "OnSignalEventE", this, PutArguments{});
}

void OrvoEngineEventListener::OnTwoValuesEvent(int a, int b) {
  BaseDefault(32, &L::OnTwoValuesEvent, "OnTwoValuesEvent", this, PutArguments{}, a, b);
}

void OrvoEngineEventListener::OnUserValueEventA(const char* userId, int a) {
  BaseDefault(33, &L::OnUserValueEventA, "OnUserValueEventA", this, PutArguments{}, userId, a);
}

void OrvoEngineEventListener::OnUserValueEventB(const char* userId, int a) {
  BaseDefault(34, &L::OnUserValueEventB, "OnUserValueEventB", this, PutArguments{}, userId, a);
}

void OrvoEngineEventListener::OnUserVideoEnabled(const char* userId, bool enabled) {
  BaseDefault(35, &L::OnUserVideoEnabled, "OnUserVideoEnabled", this, PutArguments{}, userId, enabled);
}

void OrvoEngineEventListener::OnUserAudioInterruptedBegin(const char* userId) {
  BaseDefault(36, &L::OnUserAudioInterruptedBegin, "OnUserAudioInterruptedBegin", this, PutArguments{}, userId);
}

void OrvoEngineEventListener::OnUserAudioInterruptedEnded(const char* userId) {
  BaseDefault(37, &L::OnUserAudioInterruptedEnded, "OnUserAudioInterruptedEnded", this, PutArguments{}, userId);
}

void OrvoEngineEventListener::OnRemoteAudioAccompanyStarted(const char* userId) {
  BaseDefault(38, &L::OnRemoteAudioAccompanyStarted, "OnRemoteAudioAccompanyStarted", this, PutArguments{}, userId);
}

void OrvoEngineEventListener::OnRemoteAudioAccompanyFinished(const char* userId) {
  BaseDefault(39, &L::OnRemoteAudioAccompanyFinished, "OnRemoteAudioAccompanyFinished", this, PutArguments{}, userId);
}

void OrvoEngineEventListener::OnUserWillResignActive(const char* userId) {
  BaseDefault(40, &L::OnUserWillResignActive, "OnUserWillResignActive", this, PutArguments{}, userId);
}

void OrvoEngineEventListener::OnUserWillBecomeActive(const char* userId) {
  BaseDefault(41, &L::OnUserWillBecomeActive, "OnUserWillBecomeActive", this, PutArguments{}, userId);
}

void OrvoEngineEventListener::OnUpdateRoleNotify(OrvoEngineClientRole oldRole, OrvoEngineClientRole newRole) {
  BaseDefault(42, &L::OnUpdateRoleNotify, "OnUpdateRoleNotify", this, PutArguments{}, oldRole, newRole);
}

void OrvoEngineEventListener::OnEntryListEvent(const EngineEventEntry* entries, int count, int a) {
  BaseDefault(43, &L::OnEntryListEvent, "OnEntryListEvent", this, EntriesWriter{entries, count, a}, entries, count, a);
}

void OrvoEngineEventListener::OnTextEvent(const char* text) {
  BaseDefault(44, &L::OnTextEvent, "OnTextEvent", this, PutArguments{}, text);
}

void OrvoEngineEventListener::OnAudioPlayingStateChanged(OrvoEngineAudioPlayingType type,
                                                         OrvoEngineAudioPlayingErrorCode error) {
  BaseDefault(45, &L::OnAudioPlayingStateChanged, "OnAudioPlayingStateChanged", this, PutArguments{}, type, error);
}

void OrvoEngineEventListener::OnAudioEffectFinished(int effectId) {
  BaseDefault(46, &L::OnAudioEffectFinished, "OnAudioEffectFinished", this, PutArguments{}, effectId);
}

void OrvoEngineEventListener::OnLastmileDetectResultWithQuality(OrvoEngineNetworkQuality quality) {
  BaseDefault(47, &L::OnLastmileDetectResultWithQuality, "OnLastmileDetectResultWithQuality", this, PutArguments{},
              quality);
}

void OrvoEngineEventListener::OnAudioDeviceRecordLevel(int level) {
  BaseDefault(48, &L::OnAudioDeviceRecordLevel, "OnAudioDeviceRecordLevel", this, PutArguments{}, level);
}

void OrvoEngineEventListener::OnAudioDevicePlayoutLevel(int level) {
  BaseDefault(49, &L::OnAudioDevicePlayoutLevel, "OnAudioDevicePlayoutLevel", this, PutArguments{}, level);
}

void OrvoEngineEventListener::OnAudioDevicePlayoutEnd() {
  BaseDefault(50, &L::OnAudioDevicePlayoutEnd, "OnAudioDevicePlayoutEnd", this, PutArguments{});
}

void OrvoEngineEventListener::OnMediaRecordEvent(int event, const char* path) {
  BaseDefault(51, &L::OnMediaRecordEvent, "OnMediaRecordEvent", this, PutArguments{}, event, path);
}

void OrvoEngineEventListener::OnRecordEventA(const EngineEventRecordA& record) {
  BaseDefault(52, &L::OnRecordEventA, "OnRecordEventA", this, PutArguments{}, record);
}

void OrvoEngineEventListener::OnRecordEventB(const EngineEventRecordB& record) {
  BaseDefault(53, &L::OnRecordEventB, "OnRecordEventB", this, PutArguments{}, record);
}

void OrvoEngineEventListener::OnTextRecordEventA(const EngineTextEventRecordA& record) {
  BaseDefault(54, &L::OnTextRecordEventA, "OnTextRecordEventA", this, PutArguments{}, record);
}

void OrvoEngineEventListener::OnRecordEventC(const EngineEventRecordC& record) {
  BaseDefault(55, &L::OnRecordEventC, "OnRecordEventC", this, PutArguments{}, record);
}

void OrvoEngineEventListener::OnTextRecordEventB(const EngineTextEventRecordB& record) {
  BaseDefault(56, &L::OnTextRecordEventB, "OnTextRecordEventB", this, PutArguments{}, record);
}

void OrvoEngineEventListener::OnStartLiveStreamingResult(int result) {
  BaseDefault(57, &L::OnStartLiveStreamingResult, "OnStartLiveStreamingResult", this, PutArguments{}, result);
}

void OrvoEngineEventListener::OnMediaExtensionMsgReceived(const char* userId, unsigned char* data,
                                                          unsigned int length) {
  BaseDefault(58, &L::OnMediaExtensionMsgReceived, "OnMediaExtensionMsgReceived", this,
              BytesWriter{userId, data, length}, userId, data, length);
}

void OrvoEngineEventListener::OnIgnoredEventB(int a, int b, int c) {
  BaseDefault(59, &L::OnIgnoredEventB, "OnIgnoredEventB", this, PutArguments{}, a, b, c);
}

void OrvoEngineEventListener::OnVideoDeviceStateChanged(const OrvoEngineDeviceInfo& device,
                                                        OrvoEngineExternalDeviceType type,
                                                        OrvoEngineExternalDeviceState state) {
  BaseDefault(60, &L::OnVideoDeviceStateChanged, "OnVideoDeviceStateChanged", this, PutArguments{}, device, type,
              state);
}

void OrvoEngineEventListener::OnDownlinkMessageNotify(const OrvoEngineMessage& message) {
  BaseDefault(61, &L::OnDownlinkMessageNotify, "OnDownlinkMessageNotify", this, PutArguments{}, message);
}

void OrvoEngineEventListener::OnUplinkMessageResponse(const OrvoEngineMessageResponse& response) {
  BaseDefault(62, &L::OnUplinkMessageResponse, "OnUplinkMessageResponse", this, PutArguments{}, response);
}

void OrvoEngineEventListener::OnResolutionChange(const char* userId, OrvoEngineVideoTrack track, int width,
                                                 int height) {
  BaseDefault(63, &L::OnResolutionChange, "OnResolutionChange", this, PutArguments{}, userId, track, width, height);
}

void OrvoEngineEventListener::OnSnapshotComplete(const char* userId, OrvoEngineVideoTrack track, void* image, int width,
                                                 int height, bool success) {
  BaseDefault(64, &L::OnSnapshotComplete, "OnSnapshotComplete", this, PutArguments{}, userId, track, image, width,
              height, success);
}

void OrvoEngineEventListener::OnTextTwoValuesEventC(const char* text, int a, int b) {
  BaseDefault(65, &L::OnTextTwoValuesEventC, "OnTextTwoValuesEventC", this, PutArguments{}, text, a, b);
}

void OrvoEngineEventListener::OnTextValueEventA(const char* text, int a) {
  BaseDefault(66, &L::OnTextValueEventA, "OnTextValueEventA", this, PutArguments{}, text, a);
}

void OrvoEngineEventListener::OnChannelRelayStateChanged(int state, int code, const char* channel) {
  BaseDefault(67, &L::OnChannelRelayStateChanged, "OnChannelRelayStateChanged", this, PutArguments{}, state, code,
              channel);
}

void OrvoEngineEventListener::OnChannelRelayEvent(int event) {
  BaseDefault(68, &L::OnChannelRelayEvent, "OnChannelRelayEvent", this, PutArguments{}, event);
}

void OrvoEngineEventListener::OnRemoteVideoChanged(const char* userId, OrvoEngineVideoTrack track,
                                                   OrvoEngineVideoState state, OrvoEngineVideoReason reason) {
  BaseDefault(69, &L::OnRemoteVideoChanged, "OnRemoteVideoChanged", this, PutArguments{}, userId, track, state, reason);
}

}  // namespace OrvoRTCSdk

// The Microsoft-ABI stand-in's control functions (simengine/msabi/MsabiEngineControl.h),
// passed on, so that a host's session drives the vendor stand-in through the tap.
extern "C" {
__declspec(dllexport) int __cdecl OrvoSimTrace(char* buffer, int capacity) {
  auto pass = tap::msabi::Vendor<OrvoSimTraceFunction>("OrvoSimTrace");
  return pass != nullptr ? pass(buffer, capacity) : 0;
}
__declspec(dllexport) void __cdecl OrvoSimClearTrace() {
  if (auto pass = tap::msabi::Vendor<OrvoSimClearTraceFunction>("OrvoSimClearTrace")) {
    pass();
  }
}
__declspec(dllexport) unsigned long __cdecl OrvoSimFireEvents() {
  auto pass = tap::msabi::Vendor<OrvoSimFireEventsFunction>("OrvoSimFireEvents");
  return pass != nullptr ? pass() : 0;
}
__declspec(dllexport) int __cdecl OrvoSimDestroyListener(int free_memory) {
  auto pass = tap::msabi::Vendor<OrvoSimDestroyListenerFunction>("OrvoSimDestroyListener");
  return pass != nullptr ? pass(free_memory) : 0;
}
__declspec(dllexport) void __cdecl OrvoSimSetBehaviour(int on) {
  if (auto pass = tap::msabi::Vendor<OrvoSimSetBehaviourFunction>("OrvoSimSetBehaviour")) {
    pass(on);
  }
}
__declspec(dllexport) void __cdecl OrvoSimStopEngineThreads() {
  if (auto pass = tap::msabi::Vendor<OrvoSimStopEngineThreadsFunction>("OrvoSimStopEngineThreads")) {
    pass();
  }
}
__declspec(dllexport) int __cdecl OrvoSimLeaveWithRecord(int result, int words) {
  auto pass = tap::msabi::Vendor<OrvoSimLeaveWithRecordFunction>("OrvoSimLeaveWithRecord");
  return pass != nullptr ? pass(result, words) : -1;
}
__declspec(dllexport) int __cdecl OrvoSimTakeTrace(char* buffer, int capacity) {
  auto pass = tap::msabi::Vendor<OrvoSimTakeTraceFunction>("OrvoSimTakeTrace");
  return pass != nullptr ? pass(buffer, capacity) : 0;
}
}
