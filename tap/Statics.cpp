// The engine library's own functions, as the tap exports them: the engine's
// statics, String, and the listener base's constructor, destructor and default
// callbacks. Each forwards to the vendor library's function of the same name;
// the default callbacks run the vendor's own, found in the vtable that the
// vendor's base constructor installs.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/OrvoEngine.h"
#include "engine/OrvoEngineEventListener.h"
#include "engine/OwnRecords.h"
#include "tap/EventRecord.h"
#include "tap/Forward.h"
#include "tap/Recorder.h"
#include "tap/TapListener.h"
#include "tap/TapObjects.h"
#include "tap/Vendor.h"
#include "tap/VendorNames.h"
#include "transcript/Format.h"
#include "transcript/TranscriptFormat.h"

namespace {

using OrvoRTCSdk::OrvoEngineEventListener;
using transcript::Args;
using transcript::LineBuilder;

// String's other operations, which lumo_media never calls: each is looked up
// when first called, so that a vendor library without them still serves.
constexpr const char* kStringDefault = "_ZN10OrvoRTCSdk6StringC1Ev";
constexpr const char* kStringFromText = "_ZN10OrvoRTCSdk6StringC1EPKc";
constexpr const char* kStringCopy = "_ZN10OrvoRTCSdk6StringC1ERKS0_";
constexpr const char* kStringAssign = "_ZN10OrvoRTCSdk6StringaSERKS0_";

// Whether the vendor library exports every required name; each missing one is noted.
bool VendorComplete() {
  static const bool complete = [] {
    bool all = true;
    for (const char* name : tap::kRequired) {
      all = tap::VendorSymbol(name) != nullptr && all;
    }
    return all;
  }();
  return complete;
}

// Records the arguments as events are recorded.
struct PutArguments {};

template <typename... Values>
void RecordInto(tap::Recorder& recorder, const tap::EventHead& head, PutArguments /*tag*/, const Values&... values) {
  tap::RecordEvent<tap::kBaseEvents>(recorder, tap::Ticks(), head, values...);
}
template <typename Writer, typename... Values>
void RecordInto(tap::Recorder& recorder, const tap::EventHead& head, Writer writer, const Values&... /*values*/) {
  const std::uint64_t ticks = tap::Ticks();
  LineBuilder body;
  writer(body);
  tap::RecordEventBody<tap::kBaseEvents>(recorder, ticks, head, body.view());
}

// A default callback: recorded as the base's operation, then run by the vendor's own.
template <typename... Params, typename Writer, typename... Values>
void BaseDefault(OrvoEngineEventListener* self, void (OrvoEngineEventListener::*member)(Params...),
                 tap::payload::Literal name, Writer writer, Values&&... values) {
  tap::Recorder& recorder = tap::Recorder::Get();
  if (recorder.on()) {
    // The arguments before any record of the engine's own (engine/OwnRecords.h).
    OrvoRTCSdk::CallWithLeading<OrvoRTCSdk::KnownLeadingCount<Params...>()>(
        [&](const auto&... known) {
          RecordInto(recorder, {0, name}, writer, known...);
        },
        values...);
  }
  if (void* function = tap::VendorDefault(tap::SlotOf(member))) {
    using Function = tap::MemberFunction<void, OrvoEngineEventListener*, Params...>;
    reinterpret_cast<Function>(function)(self, std::forward<Values>(values)...);
  }
}

// A line of the base's own operation with no arguments.
void RecordBase(std::string_view operation) {
  const tap::CallRecord record;
  record.WriteStatic("OrvoEngineEventListener", operation, "");
}

}  // namespace

extern "C" void* lumo_tap_forward_base_leave(void** /*receiver*/, int result) {
  tap::Recorder& recorder = tap::Recorder::Get();
  if (recorder.on()) {
    RecordInto(recorder, {0, "OnLeaveChannelResult"}, PutArguments{}, result);
  }
  return tap::VendorDefaultOrSkip(tap::SlotOf(&OrvoEngineEventListener::OnLeaveChannelResult));
}

namespace OrvoRTCSdk {

OrvoEngine* OrvoEngine::Create(const char* config) {
  const tap::CallRecord record;
  OrvoEngine* engine = nullptr;
  std::string name;
  if (VendorComplete()) {
    static const auto create = tap::Vendor<OrvoEngine* (*)(const char*)>(tap::kCreate);
    if (OrvoEngine* vendor = create(config)) {
      name = tap::NextName("engine");
      engine = tap::WrapEngine(vendor, name);
    }
  }
  record.WriteStatic("OrvoEngine", "Create", Args(config), " -> " + (engine != nullptr ? name : std::string("null")));
  return engine;
}

void OrvoEngine::SetLogLevel(OrvoEngineLogLevel level) {
  const tap::CallRecord record;
  if (const auto setLogLevel = tap::Vendor<void (*)(OrvoEngineLogLevel)>(tap::kSetLogLevel)) {
    setLogLevel(level);
  }
  record.WriteStatic("OrvoEngine", "SetLogLevel", Args(level));
}

int OrvoEngine::SetLogDirPath(const char* path) {
  const tap::CallRecord record;
  const auto setLogDirPath = tap::Vendor<int (*)(const char*)>(tap::kSetLogDirPath);
  const int answer = setLogDirPath != nullptr ? setLogDirPath(path) : -1;
  record.WriteStatic("OrvoEngine", "SetLogDirPath", Args(path), {}, std::to_string(answer));
  return answer;
}

// String's operations are the vendor's, run on the same bytes.
String::String() : data_(nullptr), size_(0), reserved_(0) {
  static const auto construct = tap::Vendor<tap::MemberFunction<void, String*>>(kStringDefault);
  if (construct != nullptr) {
    construct(this);
  }
}

String::String(const char* text) : data_(nullptr), size_(0), reserved_(0) {
  static const auto construct = tap::Vendor<tap::MemberFunction<void, String*, const char*>>(kStringFromText);
  if (construct != nullptr) {
    construct(this, text);
  }
}

String::String(const String& other) : data_(nullptr), size_(0), reserved_(0) {
  static const auto copy = tap::Vendor<tap::MemberFunction<void, String*, const String*>>(kStringCopy);
  if (copy != nullptr) {
    copy(this, &other);
  }
}

String& String::operator=(const String& other) {
  if (this == &other) {
    return *this;
  }
  static const auto assign = tap::Vendor<tap::MemberFunction<String&, String*, const String*>>(kStringAssign);
  if (assign != nullptr) {
    assign(this, &other);
  }
  return *this;
}

String::~String() {
  static const auto destroy = tap::Vendor<tap::MemberFunction<void, String*>>(tap::kStringDestroy);
  if (destroy != nullptr) {
    destroy(this);
  }
}

const char* String::c_str() const {
  static const auto text = tap::Vendor<tap::MemberFunction<const char*, const String*>>(tap::kStringText);
  return text != nullptr ? text(this) : nullptr;
}

OrvoEngineEventListener::OrvoEngineEventListener() {
  if (tap::ConstructingRelay()) {
    return;  // the tap's own relay: the vendor sees lumo_media's listener only
  }
  RecordBase("OrvoEngineEventListener");
  static const auto construct = tap::Vendor<tap::MemberFunction<void, OrvoEngineEventListener*>>(tap::kBaseConstruct);
  if (construct != nullptr) {
    construct(this);
    tap::NoteVendorBaseVtable(*reinterpret_cast<void***>(this));
  }
}

OrvoEngineEventListener::~OrvoEngineEventListener() {
  RecordBase("~OrvoEngineEventListener");
  static const auto destroy = tap::Vendor<tap::MemberFunction<void, OrvoEngineEventListener*>>(tap::kBaseDestroy);
  if (destroy != nullptr) {
    destroy(this);
  }
}

void OrvoEngineEventListener::OnJoinChannelResult(int result, const char* channel, int elapsed) {
  BaseDefault(this, &OrvoEngineEventListener::OnJoinChannelResult, "OnJoinChannelResult", PutArguments{}, result,
              channel, elapsed);
}

// The stats record's layout is the engine's: forwarded by a thunk (tap/Forward.h)
// to the vendor's default, every argument untouched, the result the only one recorded.
__attribute__((naked)) void OrvoEngineEventListener::OnLeaveChannelResult(int /*result*/, OrvoEngineStats /*stats*/) {
  asm(LUMO_TAP_FORWARD_THUNK("lumo_tap_forward_base_leave"));
}

void OrvoEngineEventListener::OnIgnoredEventA(int a, int b) {
  BaseDefault(this, &OrvoEngineEventListener::OnIgnoredEventA, "OnIgnoredEventA", PutArguments{}, a, b);
}

void OrvoEngineEventListener::OnTextValueEventB(const char* text, int a) {
  BaseDefault(this, &OrvoEngineEventListener::OnTextValueEventB, "OnTextValueEventB", PutArguments{}, text, a);
}

void OrvoEngineEventListener::OnAudioPublishStateChanged(OrvoEnginePublishState oldState,
                                                         OrvoEnginePublishState newState, int elapsed,
                                                         const char* channel) {
  BaseDefault(this, &OrvoEngineEventListener::OnAudioPublishStateChanged, "OnAudioPublishStateChanged", PutArguments{},
              oldState, newState, elapsed, channel);
}

void OrvoEngineEventListener::OnVideoPublishStateChanged(OrvoEnginePublishState oldState,
                                                         OrvoEnginePublishState newState, int elapsed,
                                                         const char* channel) {
  BaseDefault(this, &OrvoEngineEventListener::OnVideoPublishStateChanged, "OnVideoPublishStateChanged", PutArguments{},
              oldState, newState, elapsed, channel);
}

void OrvoEngineEventListener::OnDualStreamPublishStateChanged(OrvoEnginePublishState oldState,
                                                              OrvoEnginePublishState newState, int elapsed,
                                                              const char* channel) {
  BaseDefault(this, &OrvoEngineEventListener::OnDualStreamPublishStateChanged, "OnDualStreamPublishStateChanged",
              PutArguments{}, oldState, newState, elapsed, channel);
}

void OrvoEngineEventListener::OnScreenSharePublishStateChanged(OrvoEnginePublishState oldState,
                                                               OrvoEnginePublishState newState, int elapsed,
                                                               const char* channel) {
  BaseDefault(this, &OrvoEngineEventListener::OnScreenSharePublishStateChanged, "OnScreenSharePublishStateChanged",
              PutArguments{}, oldState, newState, elapsed, channel);
}

void OrvoEngineEventListener::OnScreenSharePublishStateChangedWithInfo(OrvoEnginePublishState oldState,
                                                                       OrvoEnginePublishState newState, int elapsed,
                                                                       const char* channel,
                                                                       OrvoEngineScreenShareInfo& info) {
  BaseDefault(this, &OrvoEngineEventListener::OnScreenSharePublishStateChangedWithInfo,
              "OnScreenSharePublishStateChangedWithInfo", PutArguments{}, oldState, newState, elapsed, channel, info);
}

void OrvoEngineEventListener::OnTextTwoValuesEventA(const char* text, int a, int b) {
  BaseDefault(this, &OrvoEngineEventListener::OnTextTwoValuesEventA, "OnTextTwoValuesEventA", PutArguments{}, text, a,
              b);
}

void OrvoEngineEventListener::OnAudioSubscribeStateChanged(const char* userId, OrvoEngineSubscribeState oldState,
                                                           OrvoEngineSubscribeState newState, int elapsed,
                                                           const char* channel) {
  BaseDefault(this, &OrvoEngineEventListener::OnAudioSubscribeStateChanged, "OnAudioSubscribeStateChanged",
              PutArguments{}, userId, oldState, newState, elapsed, channel);
}

void OrvoEngineEventListener::OnVideoSubscribeStateChanged(const char* userId, OrvoEngineSubscribeState oldState,
                                                           OrvoEngineSubscribeState newState, int elapsed,
                                                           const char* channel) {
  BaseDefault(this, &OrvoEngineEventListener::OnVideoSubscribeStateChanged, "OnVideoSubscribeStateChanged",
              PutArguments{}, userId, oldState, newState, elapsed, channel);
}

void OrvoEngineEventListener::OnScreenShareSubscribeStateChanged(const char* userId, OrvoEngineSubscribeState oldState,
                                                                 OrvoEngineSubscribeState newState, int elapsed,
                                                                 const char* channel) {
  BaseDefault(this, &OrvoEngineEventListener::OnScreenShareSubscribeStateChanged, "OnScreenShareSubscribeStateChanged",
              PutArguments{}, userId, oldState, newState, elapsed, channel);
}

void OrvoEngineEventListener::OnSubscribeStreamTypeChanged(const char* userId, OrvoEngineVideoStreamType oldType,
                                                           OrvoEngineVideoStreamType newType, int elapsed,
                                                           const char* channel) {
  BaseDefault(this, &OrvoEngineEventListener::OnSubscribeStreamTypeChanged, "OnSubscribeStreamTypeChanged",
              PutArguments{}, userId, oldType, newType, elapsed, channel);
}

void OrvoEngineEventListener::OnTextTwoValuesEventB(const char* text, int a, int b) {
  BaseDefault(this, &OrvoEngineEventListener::OnTextTwoValuesEventB, "OnTextTwoValuesEventB", PutArguments{}, text, a,
              b);
}

void OrvoEngineEventListener::OnValueEvent(int a) {
  BaseDefault(this, &OrvoEngineEventListener::OnValueEvent, "OnValueEvent", PutArguments{}, a);
}

void OrvoEngineEventListener::OnValueTextEventA(int a, const char* text) {
  BaseDefault(this, &OrvoEngineEventListener::OnValueTextEventA, "OnValueTextEventA", PutArguments{}, a, text);
}

void OrvoEngineEventListener::OnValueTextEventB(int a, const char* text) {
  BaseDefault(this, &OrvoEngineEventListener::OnValueTextEventB, "OnValueTextEventB", PutArguments{}, a, text);
}

void OrvoEngineEventListener::OnSignalEventA() {
  BaseDefault(this, &OrvoEngineEventListener::OnSignalEventA, "OnSignalEventA", PutArguments{});
}

void OrvoEngineEventListener::OnSignalEventB() {
  BaseDefault(this, &OrvoEngineEventListener::OnSignalEventB, "OnSignalEventB", PutArguments{});
}

void OrvoEngineEventListener::OnTextFourValuesEvent(const char* text, int a, int b, int c, int d) {
  BaseDefault(this, &OrvoEngineEventListener::OnTextFourValuesEvent, "OnTextFourValuesEvent", PutArguments{}, text, a,
              b, c, d);
}

void OrvoEngineEventListener::OnThreeValuesEvent(int a, int b, int c) {
  BaseDefault(this, &OrvoEngineEventListener::OnThreeValuesEvent, "OnThreeValuesEvent", PutArguments{}, a, b, c);
}

void OrvoEngineEventListener::OnFirstAudioPacketSend(int elapsed) {
  BaseDefault(this, &OrvoEngineEventListener::OnFirstAudioPacketSend, "OnFirstAudioPacketSend", PutArguments{},
              elapsed);
}

void OrvoEngineEventListener::OnFirstAudioPacketReceived(const char* userId, int elapsed) {
  BaseDefault(this, &OrvoEngineEventListener::OnFirstAudioPacketReceived, "OnFirstAudioPacketReceived", PutArguments{},
              userId, elapsed);
}

void OrvoEngineEventListener::OnFirstRemoteAudioDecoded(const char* userId, int elapsed) {
  BaseDefault(this, &OrvoEngineEventListener::OnFirstRemoteAudioDecoded, "OnFirstRemoteAudioDecoded", PutArguments{},
              userId, elapsed);
}

void OrvoEngineEventListener::OnFirstVideoPacketSend(OrvoEngineVideoTrack track, int elapsed) {
  BaseDefault(this, &OrvoEngineEventListener::OnFirstVideoPacketSend, "OnFirstVideoPacketSend", PutArguments{}, track,
              elapsed);
}

void OrvoEngineEventListener::OnFirstVideoPacketReceived(const char* userId, OrvoEngineVideoTrack track, int elapsed) {
  BaseDefault(this, &OrvoEngineEventListener::OnFirstVideoPacketReceived, "OnFirstVideoPacketReceived", PutArguments{},
              userId, track, elapsed);
}

void OrvoEngineEventListener::OnFirstVideoFrameReceived(const char* userId, OrvoEngineVideoTrack track, int elapsed) {
  BaseDefault(this, &OrvoEngineEventListener::OnFirstVideoFrameReceived, "OnFirstVideoFrameReceived", PutArguments{},
              userId, track, elapsed);
}

void OrvoEngineEventListener::OnSignalEventC() {
  BaseDefault(this, &OrvoEngineEventListener::OnSignalEventC, "OnSignalEventC", PutArguments{});
}

void OrvoEngineEventListener::OnSignalEventD() {
  BaseDefault(this, &OrvoEngineEventListener::OnSignalEventD, "OnSignalEventD", PutArguments{});
}

void OrvoEngineEventListener::OnSignalEventE() {
  BaseDefault(this, &OrvoEngineEventListener::OnSignalEventE, "OnSignalEventE", PutArguments{});
}

void OrvoEngineEventListener::OnTwoValuesEvent(int a, int b) {
  BaseDefault(this, &OrvoEngineEventListener::OnTwoValuesEvent, "OnTwoValuesEvent", PutArguments{}, a, b);
}

void OrvoEngineEventListener::OnUserValueEventA(const char* userId, int a) {
  BaseDefault(this, &OrvoEngineEventListener::OnUserValueEventA, "OnUserValueEventA", PutArguments{}, userId, a);
}

void OrvoEngineEventListener::OnUserValueEventB(const char* userId, int a) {
  BaseDefault(this, &OrvoEngineEventListener::OnUserValueEventB, "OnUserValueEventB", PutArguments{}, userId, a);
}

void OrvoEngineEventListener::OnUserVideoEnabled(const char* userId, bool enabled) {
  BaseDefault(this, &OrvoEngineEventListener::OnUserVideoEnabled, "OnUserVideoEnabled", PutArguments{}, userId,
              enabled);
}

void OrvoEngineEventListener::OnUserAudioInterruptedBegin(const char* userId) {
  BaseDefault(this, &OrvoEngineEventListener::OnUserAudioInterruptedBegin, "OnUserAudioInterruptedBegin",
              PutArguments{}, userId);
}

void OrvoEngineEventListener::OnUserAudioInterruptedEnded(const char* userId) {
  BaseDefault(this, &OrvoEngineEventListener::OnUserAudioInterruptedEnded, "OnUserAudioInterruptedEnded",
              PutArguments{}, userId);
}

void OrvoEngineEventListener::OnRemoteAudioAccompanyStarted(const char* userId) {
  BaseDefault(this, &OrvoEngineEventListener::OnRemoteAudioAccompanyStarted, "OnRemoteAudioAccompanyStarted",
              PutArguments{}, userId);
}

void OrvoEngineEventListener::OnRemoteAudioAccompanyFinished(const char* userId) {
  BaseDefault(this, &OrvoEngineEventListener::OnRemoteAudioAccompanyFinished, "OnRemoteAudioAccompanyFinished",
              PutArguments{}, userId);
}

void OrvoEngineEventListener::OnUserWillResignActive(const char* userId) {
  BaseDefault(this, &OrvoEngineEventListener::OnUserWillResignActive, "OnUserWillResignActive", PutArguments{}, userId);
}

void OrvoEngineEventListener::OnUserWillBecomeActive(const char* userId) {
  BaseDefault(this, &OrvoEngineEventListener::OnUserWillBecomeActive, "OnUserWillBecomeActive", PutArguments{}, userId);
}

void OrvoEngineEventListener::OnUpdateRoleNotify(OrvoEngineClientRole oldRole, OrvoEngineClientRole newRole) {
  BaseDefault(this, &OrvoEngineEventListener::OnUpdateRoleNotify, "OnUpdateRoleNotify", PutArguments{}, oldRole,
              newRole);
}

void OrvoEngineEventListener::OnEntryListEvent(const EngineEventEntry* entries, int count, int a) {
  BaseDefault(
      this, &OrvoEngineEventListener::OnEntryListEvent, "OnEntryListEvent",
      [&](LineBuilder& line) {
        transcript::PutEntries(line, entries, count);
        line.Add(", ").Int(count).Add(", ").Int(a);
      },
      entries, count, a);
}

void OrvoEngineEventListener::OnTextEvent(const char* text) {
  BaseDefault(this, &OrvoEngineEventListener::OnTextEvent, "OnTextEvent", PutArguments{}, text);
}

void OrvoEngineEventListener::OnAudioPlayingStateChanged(OrvoEngineAudioPlayingType type,
                                                         OrvoEngineAudioPlayingErrorCode error) {
  BaseDefault(this, &OrvoEngineEventListener::OnAudioPlayingStateChanged, "OnAudioPlayingStateChanged", PutArguments{},
              type, error);
}

void OrvoEngineEventListener::OnAudioEffectFinished(int effectId) {
  BaseDefault(this, &OrvoEngineEventListener::OnAudioEffectFinished, "OnAudioEffectFinished", PutArguments{}, effectId);
}

void OrvoEngineEventListener::OnLastmileDetectResultWithQuality(OrvoEngineNetworkQuality quality) {
  BaseDefault(this, &OrvoEngineEventListener::OnLastmileDetectResultWithQuality, "OnLastmileDetectResultWithQuality",
              PutArguments{}, quality);
}

void OrvoEngineEventListener::OnAudioDeviceRecordLevel(int level) {
  BaseDefault(this, &OrvoEngineEventListener::OnAudioDeviceRecordLevel, "OnAudioDeviceRecordLevel", PutArguments{},
              level);
}

void OrvoEngineEventListener::OnAudioDevicePlayoutLevel(int level) {
  BaseDefault(this, &OrvoEngineEventListener::OnAudioDevicePlayoutLevel, "OnAudioDevicePlayoutLevel", PutArguments{},
              level);
}

void OrvoEngineEventListener::OnAudioDevicePlayoutEnd() {
  BaseDefault(this, &OrvoEngineEventListener::OnAudioDevicePlayoutEnd, "OnAudioDevicePlayoutEnd", PutArguments{});
}

void OrvoEngineEventListener::OnMediaRecordEvent(int event, const char* path) {
  BaseDefault(this, &OrvoEngineEventListener::OnMediaRecordEvent, "OnMediaRecordEvent", PutArguments{}, event, path);
}

void OrvoEngineEventListener::OnRecordEventA(const EngineEventRecordA& record) {
  BaseDefault(this, &OrvoEngineEventListener::OnRecordEventA, "OnRecordEventA", PutArguments{}, record);
}

void OrvoEngineEventListener::OnRecordEventB(const EngineEventRecordB& record) {
  BaseDefault(this, &OrvoEngineEventListener::OnRecordEventB, "OnRecordEventB", PutArguments{}, record);
}

void OrvoEngineEventListener::OnTextRecordEventA(const EngineTextEventRecordA& record) {
  BaseDefault(this, &OrvoEngineEventListener::OnTextRecordEventA, "OnTextRecordEventA", PutArguments{}, record);
}

void OrvoEngineEventListener::OnRecordEventC(const EngineEventRecordC& record) {
  BaseDefault(this, &OrvoEngineEventListener::OnRecordEventC, "OnRecordEventC", PutArguments{}, record);
}

void OrvoEngineEventListener::OnTextRecordEventB(const EngineTextEventRecordB& record) {
  BaseDefault(this, &OrvoEngineEventListener::OnTextRecordEventB, "OnTextRecordEventB", PutArguments{}, record);
}

void OrvoEngineEventListener::OnStartLiveStreamingResult(int result) {
  BaseDefault(this, &OrvoEngineEventListener::OnStartLiveStreamingResult, "OnStartLiveStreamingResult", PutArguments{},
              result);
}

void OrvoEngineEventListener::OnMediaExtensionMsgReceived(const char* userId, unsigned char* data,
                                                          unsigned int length) {
  BaseDefault(
      this, &OrvoEngineEventListener::OnMediaExtensionMsgReceived, "OnMediaExtensionMsgReceived",
      [&](LineBuilder& line) { line.Quoted(userId).Add(", ").Bytes(data, length).Add(", ").Unsigned(length); }, userId,
      data, length);
}

void OrvoEngineEventListener::OnIgnoredEventB(int a, int b, int c) {
  BaseDefault(this, &OrvoEngineEventListener::OnIgnoredEventB, "OnIgnoredEventB", PutArguments{}, a, b, c);
}

void OrvoEngineEventListener::OnVideoDeviceStateChanged(const OrvoEngineDeviceInfo& device,
                                                        OrvoEngineExternalDeviceType type,
                                                        OrvoEngineExternalDeviceState state) {
  BaseDefault(this, &OrvoEngineEventListener::OnVideoDeviceStateChanged, "OnVideoDeviceStateChanged", PutArguments{},
              device, type, state);
}

void OrvoEngineEventListener::OnDownlinkMessageNotify(const OrvoEngineMessage& message) {
  BaseDefault(this, &OrvoEngineEventListener::OnDownlinkMessageNotify, "OnDownlinkMessageNotify", PutArguments{},
              message);
}

void OrvoEngineEventListener::OnUplinkMessageResponse(const OrvoEngineMessageResponse& response) {
  BaseDefault(this, &OrvoEngineEventListener::OnUplinkMessageResponse, "OnUplinkMessageResponse", PutArguments{},
              response);
}

void OrvoEngineEventListener::OnResolutionChange(const char* userId, OrvoEngineVideoTrack track, int width,
                                                 int height) {
  BaseDefault(this, &OrvoEngineEventListener::OnResolutionChange, "OnResolutionChange", PutArguments{}, userId, track,
              width, height);
}

void OrvoEngineEventListener::OnSnapshotComplete(const char* userId, OrvoEngineVideoTrack track, void* image, int width,
                                                 int height, bool success) {
  BaseDefault(this, &OrvoEngineEventListener::OnSnapshotComplete, "OnSnapshotComplete", PutArguments{}, userId, track,
              image, width, height, success);
}

void OrvoEngineEventListener::OnTextTwoValuesEventC(const char* text, int a, int b) {
  BaseDefault(this, &OrvoEngineEventListener::OnTextTwoValuesEventC, "OnTextTwoValuesEventC", PutArguments{}, text, a,
              b);
}

void OrvoEngineEventListener::OnTextValueEventA(const char* text, int a) {
  BaseDefault(this, &OrvoEngineEventListener::OnTextValueEventA, "OnTextValueEventA", PutArguments{}, text, a);
}

void OrvoEngineEventListener::OnChannelRelayStateChanged(int state, int code, const char* channel) {
  BaseDefault(this, &OrvoEngineEventListener::OnChannelRelayStateChanged, "OnChannelRelayStateChanged", PutArguments{},
              state, code, channel);
}

void OrvoEngineEventListener::OnChannelRelayEvent(int event) {
  BaseDefault(this, &OrvoEngineEventListener::OnChannelRelayEvent, "OnChannelRelayEvent", PutArguments{}, event);
}

void OrvoEngineEventListener::OnRemoteVideoChanged(const char* userId, OrvoEngineVideoTrack track,
                                                   OrvoEngineVideoState state, OrvoEngineVideoReason reason) {
  BaseDefault(this, &OrvoEngineEventListener::OnRemoteVideoChanged, "OnRemoteVideoChanged", PutArguments{}, userId,
              track, state, reason);
}

}  // namespace OrvoRTCSdk
