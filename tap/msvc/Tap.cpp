// The Microsoft-ABI tap: OrvoRTCSdk.dll built as the Microsoft-ABI stand-in is
// (simengine/msvc/), exporting the engine's Microsoft names. It loads the vendor's
// DLL from OrvoRTCSdk.vendor.dll beside it, forwards every operation lumo_media
// uses, and writes the transcript as the g++ tap does (tap/TapObjects.h,
// tap/TapListener.h): objects named engine1, audio1, ..., the listener of engineN
// as listenerN.
#include "engine/OrvoEngine.h"
#include "simengine/msvc/MsvcEngineControl.h"
#include "tap/msvc/Line.h"
#include "tap/msvc/Platform.h"
#include "tap/msvc/Recorder.h"

namespace tap::msvc {
namespace {

using namespace OrvoRTCSdk;
using L = OrvoEngineEventListener;

void* theVendor = nullptr;
bool theVendorLooked = false;

// The names found missing so far (the tap's own constants), each noted once.
constexpr int kMissingKept = 32;
const char* theMissing[kMissingKept];
int theMissingCount = 0;

// Whether `name` was found missing before; keeps it otherwise. The caller holds the lock.
bool MissingBefore(const char* name) {
  for (int i = 0; i < theMissingCount; ++i) {
    if (strcmp(theMissing[i], name) == 0) {
      return true;
    }
  }
  if (theMissingCount < kMissingKept) {
    theMissing[theMissingCount++] = name;
  }
  return false;
}

// The vendor DLL's function of that name, or null; what is missing is noted once.
void* VendorSymbol(const char* name) {
  if (!theVendorLooked) {
    ::msvc::Locked locked;
    if (!theVendorLooked) {
      char path[600];
      _snprintf(path, sizeof path, "%sOrvoRTCSdk.vendor.dll", TapFolder());
      theVendor = LoadLibraryA(path);
      theVendorLooked = true;
      if (theVendor == nullptr) {
        char note[700];
        _snprintf(note, sizeof note, "the vendor library %s is missing: LoadLibraryA failed, error %lu", path,
                  GetLastError());
        Note(note);
      }
    }
  }
  if (theVendor == nullptr) {
    return nullptr;
  }
  void* symbol = GetProcAddress(theVendor, name);
  if (symbol == nullptr) {
    bool before = false;
    {
      ::msvc::Locked locked;
      before = MissingBefore(name);
    }
    if (!before) {
      char note[400];
      _snprintf(note, sizeof note, "the vendor library OrvoRTCSdk.vendor.dll lacks %s", name);
      Note(note);
    }
  }
  return symbol;
}

template <typename F>
F Vendor(const char* name) {
  return reinterpret_cast<F>(VendorSymbol(name));
}

constexpr const char* kCreate = "?Create@OrvoEngine@OrvoRTCSdk@@SAPAV12@PBD@Z";
constexpr const char* kSetLogLevel = "?SetLogLevel@OrvoEngine@OrvoRTCSdk@@SAXW4OrvoEngineLogLevel@2@@Z";
constexpr const char* kSetLogDirPath = "?SetLogDirPath@OrvoEngine@OrvoRTCSdk@@SAHPBD@Z";
constexpr const char* kStringDefault = "??0String@OrvoRTCSdk@@QAE@XZ";
constexpr const char* kStringFromText = "??0String@OrvoRTCSdk@@QAE@PBD@Z";
constexpr const char* kStringCopy = "??0String@OrvoRTCSdk@@QAE@ABV01@@Z";
constexpr const char* kStringAssign = "??4String@OrvoRTCSdk@@QAEAAV01@ABV01@@Z";
constexpr const char* kStringDestroy = "??1String@OrvoRTCSdk@@QAE@XZ";
constexpr const char* kStringText = "?c_str@String@OrvoRTCSdk@@QBEPBDXZ";
constexpr const char* kBaseConstruct = "??0OrvoEngineEventListener@OrvoRTCSdk@@QAE@XZ";
constexpr const char* kBaseDestroy = "??1OrvoEngineEventListener@OrvoRTCSdk@@UAE@XZ";
constexpr const char* kRequired[] = {kCreate,         kSetLogLevel,   kSetLogDirPath, kStringDefault,
                                     kStringFromText, kStringCopy,    kStringAssign,  kStringDestroy,
                                     kStringText,     kBaseConstruct, kBaseDestroy};

bool VendorComplete() {
  static int complete = -1;
  if (complete < 0) {
    bool all = true;
    for (const char* name : kRequired) {
      all = VendorSymbol(name) != nullptr && all;
    }
    complete = all ? 1 : 0;
  }
  return complete == 1;
}

// Names as the stand-ins count them.
int engines = 0, audioManagers = 0, videoManagers = 0, deviceLists = 0, sourceLists = 0;

struct Name {
  char text[24] = {};
  Name() = default;
  Name(const char* kind, int* counter) {
    ::msvc::Locked locked;
    _snprintf(text, sizeof text, "%s%d", kind, ++*counter);
  }
};

// The vendor's listener-base vftable, seen when its constructor ran on an object;
// entry 0 is its deleting destructor, entry k the k-th callback's default.
void** theVendorBaseVftable = nullptr;

void* VendorDefault(int slot) { return theVendorBaseVftable != nullptr ? theVendorBaseVftable[slot] : nullptr; }

// Writers of an event's arguments.
struct PutArguments {
  template <typename... Values>
  void Write(Line& line, const Values&... values) const {
    bool first = true;
    ((line.Add(first ? "" : ", "), line.Arg(values), first = false), ...);
  }
};
struct EntriesWriter {
  const EngineEventEntry* entries;
  int count;
  int a;
  template <typename... Values>
  void Write(Line& line, const Values&... /*values*/) const {
    line.Entries(entries, count).Add(", %d, %d", count, a);
  }
};
struct BytesWriter {
  const char* userId;
  const unsigned char* data;
  unsigned length;
  template <typename... Values>
  void Write(Line& line, const Values&... /*values*/) const {
    line.Quoted(userId).Add(", ").Bytes(data, length).Add(", %u", length);
  }
};

template <typename... Params, typename Writer, typename... Values>
void BaseDefault(int slot, void (L::*)(Params...), const char* name, L* self, Writer writer, Values... values) {
  if (Recording()) {
    Line line;
    line.Add("OrvoEngineEventListener::%s(", name);
    writer.Write(line, values...);
    line.Add(")").Commit();
  }
  if (void* function = VendorDefault(slot)) {
    reinterpret_cast<void(__thiscall*)(L*, Params...)>(function)(self, values...);
  }
}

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
      ::msvc::Locked locked;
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
  void OnLeaveChannelResult(int result, OrvoEngineStats stats) override {
    Pass(&L::OnLeaveChannelResult, "OnLeaveChannelResult", PutArguments{}, result, stats);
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
      writer.Write(line, values...);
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
  ::msvc::Locked locked;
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

// A call's line, stamped when the call begins.
class Call {
 public:
  Call(const char* object, const char* operation) {
    if (Recording()) {
      line_.Add("%s.%s(", object, operation);
    }
  }
  Line& line() { return line_; }
  void Answer(int answer) {
    if (Recording()) {
      line_.Add(" = %d", answer).Commit();
    }
  }
  void Done() {
    if (Recording()) {
      line_.Commit();
    }
  }

 private:
  Line line_;
};

template <typename List, typename Count>
class ListTap final : public List {
 public:
  ListTap(List* vendor, const Name& name) : vendor_(vendor), name_(name) {}
  Count GetCount() override {
    Call call(name_.text, "GetCount");
    const Count count = vendor_->GetCount();
    call.line().Add(") -> %d", static_cast<int>(count));
    call.Done();
    return count;
  }
  EngineListItem GetItem(Count index) override {
    Call call(name_.text, "GetItem");
    EngineListItem item = vendor_->GetItem(index);
    call.line().Add("%d) = {", static_cast<int>(index)).Quoted(item.first.c_str()).Add(", ");
    call.line().Quoted(item.second.c_str()).Add("}");
    call.Done();
    return item;
  }
  void Release() override {
    Call call(name_.text, "Release");
    vendor_->Release();
    call.line().Add(")");
    call.Done();
    delete this;
  }

 private:
  List* const vendor_;
  const Name name_;
};

template <typename List, typename Count>
List* WrapList(Call& call, List* vendor, const char* kind, int* counter, const char* arguments) {
  List* wrapped = nullptr;
  Name name;
  if (vendor != nullptr) {
    name = Name(kind, counter);
    wrapped = new ListTap<List, Count>(vendor, name);
  }
  call.line().Add("%s) -> %s", arguments, wrapped != nullptr ? name.text : "null");
  call.Done();
  return wrapped;
}

// A device selection: "<name>.<operation>("device") = <answer>".
template <typename Manager>
int Select(const Name& name, Manager* vendor, int (Manager::*select)(const char*), const char* operation,
           const char* device) {
  Call call(name.text, operation);
  call.line().Quoted(device).Add(")");
  const int answer = (vendor->*select)(device);
  call.Answer(answer);
  return answer;
}

String Active(Call& call, String text) {
  call.line().Add(") = ").Quoted(text.c_str());
  call.Done();
  return text;
}

class AudioTap final : public IOrvoEngineAudioDeviceManager {
 public:
  AudioTap(IOrvoEngineAudioDeviceManager* vendor) : vendor_(vendor), name_("audio", &audioManagers) {}
  const char* name() const { return name_.text; }

  DeviceList* GetRecordingDeviceList() override {
    Call call(name_.text, "GetRecordingDeviceList");
    return WrapList<DeviceList, int>(call, vendor_->GetRecordingDeviceList(), "devices", &deviceLists, "");
  }
  String GetActiveRecordingDevice() override {
    Call call(name_.text, "GetActiveRecordingDevice");
    return Active(call, vendor_->GetActiveRecordingDevice());
  }
  int SetActiveRecordingDevice(const char* device) override {
    return Select(name_, vendor_, &IOrvoEngineAudioDeviceManager::SetActiveRecordingDevice, "SetActiveRecordingDevice",
                  device);
  }
  DeviceList* GetPlayoutDeviceList() override {
    Call call(name_.text, "GetPlayoutDeviceList");
    return WrapList<DeviceList, int>(call, vendor_->GetPlayoutDeviceList(), "devices", &deviceLists, "");
  }
  String GetActivePlayoutDevice() override {
    Call call(name_.text, "GetActivePlayoutDevice");
    return Active(call, vendor_->GetActivePlayoutDevice());
  }
  int SetActivePlayoutDevice(const char* device) override {
    return Select(name_, vendor_, &IOrvoEngineAudioDeviceManager::SetActivePlayoutDevice, "SetActivePlayoutDevice",
                  device);
  }
  void SetRecordingDeviceLevel(int level) override {
    Call call(name_.text, "SetRecordingDeviceLevel");
    vendor_->SetRecordingDeviceLevel(level);
    call.line().Add("%d)", level);
    call.Done();
  }
  int GetRecordingDeviceLevel() override {
    Call call(name_.text, "GetRecordingDeviceLevel");
    const int answer = vendor_->GetRecordingDeviceLevel();
    call.line().Add(")");
    call.Answer(answer);
    return answer;
  }
  void SetPlayoutDeviceLevel(int level) override {
    Call call(name_.text, "SetPlayoutDeviceLevel");
    vendor_->SetPlayoutDeviceLevel(level);
    call.line().Add("%d)", level);
    call.Done();
  }
  int GetPlayoutDeviceLevel() override {
    Call call(name_.text, "GetPlayoutDeviceLevel");
    const int answer = vendor_->GetPlayoutDeviceLevel();
    call.line().Add(")");
    call.Answer(answer);
    return answer;
  }
  void Release() override {
    Call call(name_.text, "Release");
    vendor_->Release();
    call.line().Add(")");
    call.Done();
    delete this;
  }

 private:
  IOrvoEngineAudioDeviceManager* const vendor_;
  const Name name_;
};

class VideoTap final : public IOrvoEngineVideoDeviceManager {
 public:
  VideoTap(IOrvoEngineVideoDeviceManager* vendor) : vendor_(vendor), name_("video", &videoManagers) {}
  const char* name() const { return name_.text; }

  DeviceList* GetCameraDeviceList() override {
    Call call(name_.text, "GetCameraDeviceList");
    return WrapList<DeviceList, int>(call, vendor_->GetCameraDeviceList(), "devices", &deviceLists, "");
  }
  String GetActiveCamera() override {
    Call call(name_.text, "GetActiveCamera");
    return Active(call, vendor_->GetActiveCamera());
  }
  int SetActiveCamera(const char* device) override {
    return Select(name_, vendor_, &IOrvoEngineVideoDeviceManager::SetActiveCamera, "SetActiveCamera", device);
  }
  void Release() override {
    Call call(name_.text, "Release");
    vendor_->Release();
    call.line().Add(")");
    call.Done();
    delete this;
  }

 private:
  IOrvoEngineVideoDeviceManager* const vendor_;
  const Name name_;
};

class EngineTap final : public OrvoEngine {
 public:
  EngineTap(OrvoEngine* vendor, const Name& name, int number)
      : vendor_(vendor), name_(name), relay_(Relay::Make(number)) {}
  const char* name() const { return name_.text; }

  int QueryDeviceManager(int kind, void** result) override {
    Call call(name_.text, "QueryDeviceManager");
    void* vendorManager = nullptr;
    const int answer = vendor_->QueryDeviceManager(kind, result != nullptr ? &vendorManager : nullptr);
    void* wrapped = vendorManager;
    const char* created = "null";
    if (vendorManager != nullptr && kind == kAudioDeviceManagerKind) {
      auto* audio = new AudioTap(static_cast<IOrvoEngineAudioDeviceManager*>(vendorManager));
      wrapped = static_cast<IOrvoEngineAudioDeviceManager*>(audio);
      created = audio->name();
    } else if (vendorManager != nullptr && kind == kVideoDeviceManagerKind) {
      auto* video = new VideoTap(static_cast<IOrvoEngineVideoDeviceManager*>(vendorManager));
      wrapped = static_cast<IOrvoEngineVideoDeviceManager*>(video);
      created = video->name();
    }
    if (result != nullptr) {
      *result = wrapped;
    }
    call.line().Add("%d) -> %s", kind, created);
    call.Answer(answer);
    return answer;
  }
  int SetEngineEventListener(OrvoEngineEventListener* listener) override {
    Call call(name_.text, "SetEngineEventListener");
    relay_->SetTarget(listener);
    const int answer = vendor_->SetEngineEventListener(listener != nullptr ? relay_ : nullptr);
    call.line().Pointer(listener).Add(")");
    call.Answer(answer);
    return answer;
  }
  int SetStartupOptionA(int value) override { return Ints(&OrvoEngine::SetStartupOptionA, "SetStartupOptionA", value); }
  int SetStartupOptionB(int value) override { return Ints(&OrvoEngine::SetStartupOptionB, "SetStartupOptionB", value); }
  int SetVideoEncoding(const EngineEncodingInfo& encoding) override {
    Call call(name_.text, "SetVideoEncoding");
    const int answer = vendor_->SetVideoEncoding(encoding);
    call.line().Encoding(encoding).Add(")");
    call.Answer(answer);
    return answer;
  }
  int EnterChannel(const EngineJoinInfo& info, const char* channel) override {
    Call call(name_.text, "EnterChannel");
    const int answer = vendor_->EnterChannel(info, channel);
    call.line().Join(info, ClearTexts()).Add(", ").Quoted(channel).Add(")");
    call.Answer(answer);
    return answer;
  }
  int ExitChannel() override { return Ints(&OrvoEngine::ExitChannel, "ExitChannel"); }
  int SetupLocalView(EngineViewInfo view, OrvoEngineVideoTrack track) override {
    Call call(name_.text, "SetupLocalView");
    const int answer = vendor_->SetupLocalView(view, track);
    call.line().View(view).Add(", %d)", static_cast<int>(track));
    call.Answer(answer);
    return answer;
  }
  int BeginPreview() override { return Ints(&OrvoEngine::BeginPreview, "BeginPreview"); }
  int EndPreview() override { return Ints(&OrvoEngine::EndPreview, "EndPreview"); }
  int EngineCommandC(int value) override { return Ints(&OrvoEngine::EngineCommandC, "EngineCommandC", value); }
  int EngineCommandB(int a, int b) override { return Ints(&OrvoEngine::EngineCommandB, "EngineCommandB", a, b); }
  int SetJoinOptionC(int value) override { return Ints(&OrvoEngine::SetJoinOptionC, "SetJoinOptionC", value); }
  int SetJoinOptionB(int value) override { return Ints(&OrvoEngine::SetJoinOptionB, "SetJoinOptionB", value); }
  int SetJoinOptionA(int value) override { return Ints(&OrvoEngine::SetJoinOptionA, "SetJoinOptionA", value); }
  int EngineCommandA(int a, int b) override { return Ints(&OrvoEngine::EngineCommandA, "EngineCommandA", a, b); }
  int SetupRemoteView(EngineViewInfo view, const char* userId, OrvoEngineVideoTrack track) override {
    Call call(name_.text, "SetupRemoteView");
    const int answer = vendor_->SetupRemoteView(view, userId, track);
    call.line().View(view).Add(", ").Quoted(userId).Add(", %d)", static_cast<int>(track));
    call.Answer(answer);
    return answer;
  }
  int SetStartupOptionC(int value) override { return Ints(&OrvoEngine::SetStartupOptionC, "SetStartupOptionC", value); }
  int SubscribeRemoteVideo(const char* userId, OrvoEngineVideoTrack track, bool subscribe) override {
    Call call(name_.text, "SubscribeRemoteVideo");
    const int answer = vendor_->SubscribeRemoteVideo(userId, track, subscribe);
    call.line().Quoted(userId).Add(", %d, %s)", static_cast<int>(track), subscribe ? "true" : "false");
    call.Answer(answer);
    return answer;
  }
  int ShareSourceWithRegionA(int sourceId, const EngineShareRegion* region) override {
    Call call(name_.text, "ShareSourceWithRegionA");
    const int answer = vendor_->ShareSourceWithRegionA(sourceId, region);
    call.line().Add("%d, ", sourceId).Region(region).Add(")");
    call.Answer(answer);
    return answer;
  }
  int ShareSourceWithRegionB(int sourceId, const EngineShareRegion* region) override {
    Call call(name_.text, "ShareSourceWithRegionB");
    const int answer = vendor_->ShareSourceWithRegionB(sourceId, region);
    call.line().Add("%d, ", sourceId).Region(region).Add(")");
    call.Answer(answer);
    return answer;
  }
  int EngineCommandD() override { return Ints(&OrvoEngine::EngineCommandD, "EngineCommandD"); }
  ScreenSourceList* GetScreenShareSourceList(bool flag) override {
    Call call(name_.text, "GetScreenShareSourceList");
    return WrapList<ScreenSourceList, unsigned>(call, vendor_->GetScreenShareSourceList(flag), "sources", &sourceLists,
                                                flag ? "true" : "false");
  }
  int EngineCommandE(int value) override { return Ints(&OrvoEngine::EngineCommandE, "EngineCommandE", value); }
  int EngineCommandF(int a, int b, int c) override {
    return Ints(&OrvoEngine::EngineCommandF, "EngineCommandF", a, b, c);
  }

 private:
  template <typename... Params, typename... Values>
  int Ints(int (OrvoEngine::*operation)(Params...), const char* name, Values... values) {
    Call call(name_.text, name);
    const int answer = (vendor_->*operation)(values...);
    bool first = true;
    ((call.line().Add(first ? "%d" : ", %d", values), first = false), ...);
    call.line().Add(")");
    call.Answer(answer);
    return answer;
  }

  OrvoEngine* const vendor_;
  const Name name_;
  Relay* const relay_;  // never freed: the vendor may call it until the process ends
};

// The vendor's control function of that name (the Microsoft-ABI stand-in's), or null.
template <typename F>
F Control(const char* name) {
  return reinterpret_cast<F>(VendorSymbol(name));
}

}  // namespace
}  // namespace tap::msvc

namespace OrvoRTCSdk {

using tap::msvc::Line;
using tap::msvc::Recording;

OrvoEngine* OrvoEngine::Create(const char* config) {
  Line line;
  OrvoEngine* engine = nullptr;
  tap::msvc::Name name;
  if (tap::msvc::VendorComplete()) {
    if (OrvoEngine* vendor = tap::msvc::Vendor<OrvoEngine* (*)(const char*)>(tap::msvc::kCreate)(config)) {
      name = tap::msvc::Name("engine", &tap::msvc::engines);
      engine = new tap::msvc::EngineTap(vendor, name, tap::msvc::engines);
    }
  }
  if (Recording()) {
    line.Add("OrvoEngine::Create(").Quoted(config).Add(") -> %s", engine != nullptr ? name.text : "null").Commit();
  }
  return engine;
}

void OrvoEngine::SetLogLevel(OrvoEngineLogLevel level) {
  Line line;
  if (auto set = tap::msvc::Vendor<void (*)(OrvoEngineLogLevel)>(tap::msvc::kSetLogLevel)) {
    set(level);
  }
  if (Recording()) {
    line.Add("OrvoEngine::SetLogLevel(%d)", static_cast<int>(level)).Commit();
  }
}

int OrvoEngine::SetLogDirPath(const char* path) {
  Line line;
  auto set = tap::msvc::Vendor<int (*)(const char*)>(tap::msvc::kSetLogDirPath);
  const int answer = set != nullptr ? set(path) : -1;
  if (Recording()) {
    line.Add("OrvoEngine::SetLogDirPath(").Quoted(path).Add(") = %d", answer).Commit();
  }
  return answer;
}

String::String() : data_(nullptr), size_(0), reserved_(0) {
  if (auto construct = tap::msvc::Vendor<void(__thiscall*)(String*)>(tap::msvc::kStringDefault)) {
    construct(this);
  }
}
String::String(const char* text) : data_(nullptr), size_(0), reserved_(0) {
  if (auto construct = tap::msvc::Vendor<void(__thiscall*)(String*, const char*)>(tap::msvc::kStringFromText)) {
    construct(this, text);
  }
}
String::String(const String& other) : data_(nullptr), size_(0), reserved_(0) {
  if (auto copy = tap::msvc::Vendor<void(__thiscall*)(String*, const String*)>(tap::msvc::kStringCopy)) {
    copy(this, &other);
  }
}
String& String::operator=(const String& other) {
  if (auto assign = tap::msvc::Vendor<String*(__thiscall*)(String*, const String*)>(tap::msvc::kStringAssign)) {
    assign(this, &other);
  }
  return *this;
}
String::~String() {
  if (auto destroy = tap::msvc::Vendor<void(__thiscall*)(String*)>(tap::msvc::kStringDestroy)) {
    destroy(this);
  }
}
const char* String::c_str() const {
  auto text = tap::msvc::Vendor<const char*(__thiscall*)(const String*)>(tap::msvc::kStringText);
  // Without the vendor's, the bytes as constructed here: empty.
  return text != nullptr ? text(this) : (size_ == 0 ? data_ : nullptr);
}

OrvoEngineEventListener::OrvoEngineEventListener() {
  if (tap::msvc::theMakingRelay) {
    return;  // the tap's own relay: the vendor sees lumo_media's listener only
  }
  if (Recording()) {
    Line().Add("OrvoEngineEventListener::OrvoEngineEventListener()").Commit();
  }
  if (auto construct = tap::msvc::Vendor<void(__thiscall*)(OrvoEngineEventListener*)>(tap::msvc::kBaseConstruct)) {
    void** own = *reinterpret_cast<void***>(this);
    construct(this);
    tap::msvc::theVendorBaseVftable = *reinterpret_cast<void***>(this);
    *reinterpret_cast<void***>(this) = own;
  }
}

OrvoEngineEventListener::~OrvoEngineEventListener() {
  if (Recording()) {
    Line().Add("OrvoEngineEventListener::~OrvoEngineEventListener()").Commit();
  }
  if (auto destroy = tap::msvc::Vendor<void(__thiscall*)(OrvoEngineEventListener*)>(tap::msvc::kBaseDestroy)) {
    destroy(this);
  }
}

using tap::msvc::BaseDefault;
using tap::msvc::BytesWriter;
using tap::msvc::EntriesWriter;
using tap::msvc::L;
using tap::msvc::PutArguments;

void OrvoEngineEventListener::OnJoinChannelResult(int result, const char* channel, int elapsed) {
  BaseDefault(1, &L::OnJoinChannelResult, "OnJoinChannelResult", this, PutArguments{}, result, channel, elapsed);
}

void OrvoEngineEventListener::OnLeaveChannelResult(int result, OrvoEngineStats stats) {
  BaseDefault(2, &L::OnLeaveChannelResult, "OnLeaveChannelResult", this, PutArguments{}, result, stats);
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

// The Microsoft-ABI stand-in's control functions (simengine/msvc/MsvcEngineControl.h),
// passed on, so that a host's session drives the vendor stand-in through the tap.
extern "C" {
__declspec(dllexport) int __cdecl OrvoSimTrace(char* buffer, int capacity) {
  auto pass = tap::msvc::Control<OrvoSimTraceFunction>("OrvoSimTrace");
  return pass != nullptr ? pass(buffer, capacity) : 0;
}
__declspec(dllexport) void __cdecl OrvoSimClearTrace() {
  if (auto pass = tap::msvc::Control<OrvoSimClearTraceFunction>("OrvoSimClearTrace")) {
    pass();
  }
}
__declspec(dllexport) unsigned long __cdecl OrvoSimFireEvents() {
  auto pass = tap::msvc::Control<OrvoSimFireEventsFunction>("OrvoSimFireEvents");
  return pass != nullptr ? pass() : 0;
}
__declspec(dllexport) int __cdecl OrvoSimDestroyListener(int free_memory) {
  auto pass = tap::msvc::Control<OrvoSimDestroyListenerFunction>("OrvoSimDestroyListener");
  return pass != nullptr ? pass(free_memory) : 0;
}
__declspec(dllexport) void __cdecl OrvoSimSetBehaviour(int on) {
  if (auto pass = tap::msvc::Control<OrvoSimSetBehaviourFunction>("OrvoSimSetBehaviour")) {
    pass(on);
  }
}
__declspec(dllexport) void __cdecl OrvoSimStopEngineThreads() {
  if (auto pass = tap::msvc::Control<OrvoSimStopEngineThreadsFunction>("OrvoSimStopEngineThreads")) {
    pass();
  }
}
__declspec(dllexport) int __cdecl OrvoSimTakeTrace(char* buffer, int capacity) {
  auto pass = tap::msvc::Control<OrvoSimTakeTraceFunction>("OrvoSimTakeTrace");
  return pass != nullptr ? pass(buffer, capacity) : 0;
}
}
