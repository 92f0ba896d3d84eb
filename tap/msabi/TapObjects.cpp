#include "tap/msabi/TapObjects.h"

#include "tap/msabi/Line.h"
#include "tap/msabi/Platform.h"
#include "tap/msabi/Recorder.h"
#include "tap/msabi/TapListener.h"

namespace tap::msabi {
namespace {

using namespace OrvoRTCSdk;

// Names as the stand-ins count them.
int engines = 0, audioManagers = 0, videoManagers = 0, deviceLists = 0, sourceLists = 0;

struct Name {
  char text[24] = {};
  Name() = default;
  Name(const char* kind, int* counter) {
    ::msabi::Locked locked;
    _snprintf(text, sizeof text, "%s%d", kind, ++*counter);
  }
};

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

// An active device's text as the answer. The callers return the vendor's String
// itself (a named return value, constructed in place): the tap never copies a
// String, whose copy lumo_media does not import.
void Active(Call& call, const String& text) {
  call.line().Add(") = ").Quoted(text.c_str());
  call.Done();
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
    String text = vendor_->GetActiveRecordingDevice();
    Active(call, text);
    return text;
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
    String text = vendor_->GetActivePlayoutDevice();
    Active(call, text);
    return text;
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
    String text = vendor_->GetActiveCamera();
    Active(call, text);
    return text;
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
      : vendor_(vendor), name_(name), relay_(NewRelay(number)) {}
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
    SetRelayTarget(relay_, listener);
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
  OrvoEngineEventListener* const relay_;  // never freed: the vendor may call it until the process ends
};

}  // namespace

OrvoEngine* WrapEngine(OrvoEngine* vendor, const char** name) {
  const Name named("engine", &engines);
  auto* engine = new EngineTap(vendor, named, engines);
  *name = engine->name();
  return engine;
}

}  // namespace tap::msabi
