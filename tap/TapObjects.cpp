#include "tap/TapObjects.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "simengine/SimControl.h"
#include "tap/Recorder.h"
#include "transcript/Format.h"
#include "transcript/TranscriptFormat.h"

namespace tap {

void AppendCall(std::string& out, std::uint64_t micros, int thread, std::string_view object, std::string_view separator,
                std::string_view operation, std::string_view arguments, std::string_view outcome,
                std::string_view answer) {
  out.append(std::to_string(micros)).append(" t").append(std::to_string(thread)).append(" ");
  out.append(object).append(separator).append(operation).append("(").append(arguments).append(")");
  out.append(outcome);
  if (!answer.empty()) {
    out.append(" = ").append(answer);
  }
}

namespace {

using transcript::Args;
using transcript::Decode;
using transcript::Quote;

std::mutex theNamesMutex;
std::map<std::string, int, std::less<>> theCounters;  // guarded by theNamesMutex

std::mutex theEnginesMutex;
// The engine wrappers, guarded by theEnginesMutex. Never freed, nor is this list,
// so that they stay reachable while the process ends.
std::vector<OrvoRTCSdk::OrvoEngine*>& theEngines = *new std::vector<OrvoRTCSdk::OrvoEngine*>;
std::size_t theFirstCounted = 0;  // where the engines counted since ResetNames() begin

// A call recorded with its texts formatted.
void FormatCall(std::string& out, std::uint64_t micros, int thread, const std::byte* bytes) {
  payload::Reader reader(bytes);
  const auto object = reader.Get<std::string_view>();
  const auto separator = reader.Get<payload::Literal>().view();
  const auto operation = reader.Get<std::string_view>();
  const auto arguments = reader.Get<std::string_view>();
  const auto outcome = reader.Get<std::string_view>();
  AppendCall(out, micros, thread, object, separator, operation, arguments, outcome, reader.Get<std::string_view>());
}

std::string OutcomeOf(const std::string& name, const void* object) {
  return " -> " + (object != nullptr ? name : std::string("null"));
}

std::string Item(const OrvoRTCSdk::EngineListItem& item) {
  return "{" + Quote(item.first.c_str()) + ", " + Quote(item.second.c_str()) + "}";
}

// A wrapper handed back with Release(). It is kept for a while, not freed at once:
// a call the library makes after Release still reaches the vendor, as without the
// tap, with a note in the transcript.
class Retirable {
 public:
  Retirable() = default;
  Retirable(const Retirable&) = delete;
  Retirable& operator=(const Retirable&) = delete;
  virtual ~Retirable() = default;

 protected:
  // Records the Release and retires the wrapper; a second one is noted.
  void Retire(const CallRecord& record, const std::string& name);
  // Notes a call made after Release.
  void NoteIfRetired(std::string_view name, std::string_view operation) const;

 private:
  std::atomic<bool> retired_{false};
};

// The most recently released wrappers, kept; the oldest is freed when a new one comes.
constexpr std::size_t kRetiredKept = 1024;
std::mutex theRetiredMutex;
std::vector<std::unique_ptr<Retirable>> theRetired;  // a ring, guarded by theRetiredMutex
std::size_t theNextRetired = 0;

void Retirable::Retire(const CallRecord& record, const std::string& name) {
  record.Write(name, "Release", "");
  if (retired_.exchange(true)) {
    Recorder::Get().Note(name + ".Release() twice");
    return;
  }
  std::lock_guard lock(theRetiredMutex);
  if (theRetired.size() < kRetiredKept) {
    theRetired.emplace_back(this);
  } else {
    theRetired[theNextRetired].reset(this);
    theNextRetired = (theNextRetired + 1) % kRetiredKept;
  }
}

void Retirable::NoteIfRetired(std::string_view name, std::string_view operation) const {
  if (retired_.load()) {
    Recorder::Get().Note(std::string(name) + "." + std::string(operation) + "() after Release()");
  }
}

// A list wrapper: GetCount, GetItem and Release of the vendor's list of type List.
template <typename List, typename Index>
class ListTap final : public List, public Retirable {
 public:
  ListTap(List* vendor, std::string name) : vendor_(vendor), name_(std::move(name)) {}

  using Count = decltype(std::declval<List&>().GetCount());

  Count GetCount() override {
    NoteIfRetired(name_, "GetCount");
    const CallRecord record;
    const auto count = vendor_->GetCount();
    record.Write(name_, "GetCount", "", " -> " + std::to_string(count));
    return count;
  }
  OrvoRTCSdk::EngineListItem* GetItemInto(OrvoRTCSdk::EngineListItem* result, Index index) override {
    NoteIfRetired(name_, "GetItem");
    const CallRecord record;
    OrvoRTCSdk::EngineListItem* item = vendor_->GetItemInto(result, index);
    if (CallRecord::On()) {
      record.Write(name_, "GetItem", Args(index), {}, Item(*item));
    }
    return item;
  }
  void Release() override {
    const CallRecord record;
    vendor_->Release();
    Retire(record, name_);
  }

 private:
  List* const vendor_;
  const std::string name_;
};

template <typename List>
List* WrapList(List* vendor, const char* prefix, std::string_view owner, std::string_view operation,
               const std::string& arguments, const CallRecord& record) {
  List* wrapped = nullptr;
  std::string name;
  if (vendor != nullptr) {
    name = NextName(prefix);
    if constexpr (std::is_same_v<List, OrvoRTCSdk::DeviceList>) {
      wrapped = new ListTap<OrvoRTCSdk::DeviceList, int>(vendor, name);
    } else {
      wrapped = new ListTap<OrvoRTCSdk::ScreenSourceList, unsigned>(vendor, name);
    }
  }
  record.Write(owner, operation, arguments, OutcomeOf(name, wrapped));
  return wrapped;
}

// An answer that is an int: records it and hands it on.
int Answered(const CallRecord& record, std::string_view object, std::string_view operation, std::string_view arguments,
             int result) {
  record.Write(object, operation, arguments, {}, std::to_string(result));
  return result;
}

class AudioTap final : public OrvoRTCSdk::IOrvoEngineAudioDeviceManager, public Retirable {
 public:
  AudioTap(OrvoRTCSdk::IOrvoEngineAudioDeviceManager* vendor, std::string name)
      : vendor_(vendor), name_(std::move(name)) {}

  OrvoRTCSdk::DeviceList* GetRecordingDeviceList() override {
    const CallRecord record;
    return WrapList(vendor_->GetRecordingDeviceList(), "devices", name_, "GetRecordingDeviceList", "", record);
  }
  OrvoRTCSdk::String* GetActiveRecordingDeviceInto(OrvoRTCSdk::String* result) override {
    const CallRecord record;
    OrvoRTCSdk::String* text = vendor_->GetActiveRecordingDeviceInto(result);
    record.Write(name_, "GetActiveRecordingDevice", "", {}, CallRecord::On() ? Quote(text->c_str()) : "");
    return text;
  }
  int SetActiveRecordingDevice(const char* device) override {
    const CallRecord record;
    return Answered(record, name_, "SetActiveRecordingDevice", Args(device), vendor_->SetActiveRecordingDevice(device));
  }
  OrvoRTCSdk::DeviceList* GetPlayoutDeviceList() override {
    const CallRecord record;
    return WrapList(vendor_->GetPlayoutDeviceList(), "devices", name_, "GetPlayoutDeviceList", "", record);
  }
  OrvoRTCSdk::String* GetActivePlayoutDeviceInto(OrvoRTCSdk::String* result) override {
    const CallRecord record;
    OrvoRTCSdk::String* text = vendor_->GetActivePlayoutDeviceInto(result);
    record.Write(name_, "GetActivePlayoutDevice", "", {}, CallRecord::On() ? Quote(text->c_str()) : "");
    return text;
  }
  int SetActivePlayoutDevice(const char* device) override {
    const CallRecord record;
    return Answered(record, name_, "SetActivePlayoutDevice", Args(device), vendor_->SetActivePlayoutDevice(device));
  }
  void SetRecordingDeviceLevel(int level) override {
    const CallRecord record;
    vendor_->SetRecordingDeviceLevel(level);
    record.Write(name_, "SetRecordingDeviceLevel", Args(level));
  }
  int GetRecordingDeviceLevel() override {
    const CallRecord record;
    return Answered(record, name_, "GetRecordingDeviceLevel", "", vendor_->GetRecordingDeviceLevel());
  }
  void SetPlayoutDeviceLevel(int level) override {
    const CallRecord record;
    vendor_->SetPlayoutDeviceLevel(level);
    record.Write(name_, "SetPlayoutDeviceLevel", Args(level));
  }
  int GetPlayoutDeviceLevel() override {
    const CallRecord record;
    return Answered(record, name_, "GetPlayoutDeviceLevel", "", vendor_->GetPlayoutDeviceLevel());
  }
  void Release() override {
    const CallRecord record;
    vendor_->Release();
    Retire(record, name_);
  }

 private:
  OrvoRTCSdk::IOrvoEngineAudioDeviceManager* const vendor_;
  const std::string name_;
};

class VideoTap final : public OrvoRTCSdk::IOrvoEngineVideoDeviceManager, public Retirable {
 public:
  VideoTap(OrvoRTCSdk::IOrvoEngineVideoDeviceManager* vendor, std::string name)
      : vendor_(vendor), name_(std::move(name)) {}

  OrvoRTCSdk::DeviceList* GetCameraDeviceList() override {
    const CallRecord record;
    return WrapList(vendor_->GetCameraDeviceList(), "devices", name_, "GetCameraDeviceList", "", record);
  }
  OrvoRTCSdk::String* GetActiveCameraInto(OrvoRTCSdk::String* result) override {
    const CallRecord record;
    OrvoRTCSdk::String* text = vendor_->GetActiveCameraInto(result);
    record.Write(name_, "GetActiveCamera", "", {}, CallRecord::On() ? Quote(text->c_str()) : "");
    return text;
  }
  int SetActiveCamera(const char* device) override {
    const CallRecord record;
    return Answered(record, name_, "SetActiveCamera", Args(device), vendor_->SetActiveCamera(device));
  }
  void Release() override {
    const CallRecord record;
    vendor_->Release();
    Retire(record, name_);
  }

 private:
  OrvoRTCSdk::IOrvoEngineVideoDeviceManager* const vendor_;
  const std::string name_;
};

class EngineTap final : public OrvoRTCSdk::OrvoEngine {
 public:
  EngineTap(OrvoRTCSdk::OrvoEngine* vendor, std::string name, int number)
      : vendor_(vendor), name_(std::move(name)), relay_(NewRelay(number)) {}

  int QueryDeviceManager(int kind, void** result) override {
    const CallRecord record;
    void* vendorManager = nullptr;
    const int answer = vendor_->QueryDeviceManager(kind, result != nullptr ? &vendorManager : nullptr);
    void* wrapped = vendorManager;
    std::string name;
    if (vendorManager != nullptr && kind == OrvoRTCSdk::kAudioDeviceManagerKind) {
      name = NextName("audio");
      wrapped = static_cast<OrvoRTCSdk::IOrvoEngineAudioDeviceManager*>(
          new AudioTap(static_cast<OrvoRTCSdk::IOrvoEngineAudioDeviceManager*>(vendorManager), name));
    } else if (vendorManager != nullptr && kind == OrvoRTCSdk::kVideoDeviceManagerKind) {
      name = NextName("video");
      wrapped = static_cast<OrvoRTCSdk::IOrvoEngineVideoDeviceManager*>(
          new VideoTap(static_cast<OrvoRTCSdk::IOrvoEngineVideoDeviceManager*>(vendorManager), name));
    }
    if (result != nullptr) {
      *result = wrapped;
    }
    record.Write(name_, "QueryDeviceManager", Args(kind), OutcomeOf(name, wrapped), std::to_string(answer));
    return answer;
  }
  int SetEngineEventListener(OrvoRTCSdk::OrvoEngineEventListener* listener) override {
    const CallRecord record;
    relay_->SetTarget(listener);
    return Answered(record, name_, "SetEngineEventListener", simengine::FormatPointer(listener),
                    vendor_->SetEngineEventListener(listener != nullptr ? relay_ : nullptr));
  }
  int SetStartupOptionA(int value) override { return Int(&OrvoEngine::SetStartupOptionA, "SetStartupOptionA", value); }
  int SetStartupOptionB(int value) override { return Int(&OrvoEngine::SetStartupOptionB, "SetStartupOptionB", value); }
  int SetVideoEncoding(const OrvoRTCSdk::EngineEncodingInfo& encoding) override {
    const CallRecord record;
    const int answer = vendor_->SetVideoEncoding(encoding);
    record.WriteAnswer(lastingName_, "SetVideoEncoding", answer, encoding);
    return answer;
  }
  int EnterChannel(const OrvoRTCSdk::EngineJoinInfo& info, const char* channel) override {
    const CallRecord record;
    const int answer = vendor_->EnterChannel(info, channel);
    const bool clear = Recorder::Get().clearTexts();
    return Answered(record, name_, "EnterChannel",
                    CallRecord::On() ? transcript::DecodeJoin(info, clear) + ", " + Args(channel) : "", answer);
  }
  int ExitChannel() override { return Int(&OrvoEngine::ExitChannel, "ExitChannel"); }
  int SetupLocalView(OrvoRTCSdk::EngineViewInfo view, OrvoRTCSdk::OrvoEngineVideoTrack track) override {
    const CallRecord record;
    const int answer = vendor_->SetupLocalView(view, track);
    record.WriteAnswer(lastingName_, "SetupLocalView", answer, view, track);
    return answer;
  }
  int BeginPreview() override { return Int(&OrvoEngine::BeginPreview, "BeginPreview"); }
  int EndPreview() override { return Int(&OrvoEngine::EndPreview, "EndPreview"); }
  int EngineCommandC(int value) override { return Int(&OrvoEngine::EngineCommandC, "EngineCommandC", value); }
  int EngineCommandB(int a, int b) override { return Int(&OrvoEngine::EngineCommandB, "EngineCommandB", a, b); }
  int SetJoinOptionC(int value) override { return Int(&OrvoEngine::SetJoinOptionC, "SetJoinOptionC", value); }
  int SetJoinOptionB(int value) override { return Int(&OrvoEngine::SetJoinOptionB, "SetJoinOptionB", value); }
  int SetJoinOptionA(int value) override { return Int(&OrvoEngine::SetJoinOptionA, "SetJoinOptionA", value); }
  int EngineCommandA(int a, int b) override { return Int(&OrvoEngine::EngineCommandA, "EngineCommandA", a, b); }
  int SetupRemoteView(OrvoRTCSdk::EngineViewInfo view, const char* userId,
                      OrvoRTCSdk::OrvoEngineVideoTrack track) override {
    const CallRecord record;
    const int answer = vendor_->SetupRemoteView(view, userId, track);
    return Answered(record, name_, "SetupRemoteView", CallRecord::On() ? Decode(view) + ", " + Args(userId, track) : "",
                    answer);
  }
  int SetStartupOptionC(int value) override { return Int(&OrvoEngine::SetStartupOptionC, "SetStartupOptionC", value); }
  int SubscribeRemoteVideo(const char* userId, OrvoRTCSdk::OrvoEngineVideoTrack track, bool subscribe) override {
    return Int(&OrvoEngine::SubscribeRemoteVideo, "SubscribeRemoteVideo", userId, track, subscribe);
  }
  int ShareSourceWithRegionA(int sourceId, const OrvoRTCSdk::EngineShareRegion* region) override {
    const CallRecord record;
    const int answer = vendor_->ShareSourceWithRegionA(sourceId, region);
    return Answered(record, name_, "ShareSourceWithRegionA",
                    CallRecord::On() ? Args(sourceId) + ", " + Decode(region) : "", answer);
  }
  int ShareSourceWithRegionB(int sourceId, const OrvoRTCSdk::EngineShareRegion* region) override {
    const CallRecord record;
    const int answer = vendor_->ShareSourceWithRegionB(sourceId, region);
    return Answered(record, name_, "ShareSourceWithRegionB",
                    CallRecord::On() ? Args(sourceId) + ", " + Decode(region) : "", answer);
  }
  int EngineCommandD() override { return Int(&OrvoEngine::EngineCommandD, "EngineCommandD"); }
  OrvoRTCSdk::ScreenSourceList* GetScreenShareSourceList(bool flag) override {
    const CallRecord record;
    return WrapList(vendor_->GetScreenShareSourceList(flag), "sources", name_, "GetScreenShareSourceList", Args(flag),
                    record);
  }
  int EngineCommandE(int value) override { return Int(&OrvoEngine::EngineCommandE, "EngineCommandE", value); }
  int EngineCommandF(int a, int b, int c) override {
    return Int(&OrvoEngine::EngineCommandF, "EngineCommandF", a, b, c);
  }

 private:
  // An operation of plain arguments answering an int.
  template <typename... Params, typename... Values>
  int Int(int (OrvoEngine::*operation)(Params...), payload::Literal name, Values... values) {
    const CallRecord record;
    const int answer = (vendor_->*operation)(values...);
    record.WriteAnswer(lastingName_, name, answer, values...);
    return answer;
  }

  OrvoRTCSdk::OrvoEngine* const vendor_;
  const std::string name_;
  const payload::Literal lastingName_ = payload::Literal::Lasting(name_.c_str());  // this wrapper is never freed
  ListenerRelay* const relay_;  // never freed: the vendor may call it until the process ends
};

}  // namespace

CallRecord::CallRecord() : ticks_(On() ? Ticks() : 0) {}

bool CallRecord::On() { return Recorder::Get().on(); }

void CallRecord::Write(std::string_view object, std::string_view operation, std::string_view arguments,
                       std::string_view outcome, std::string_view answer) const {
  Record(object, ".", operation, arguments, outcome, answer);
}

void CallRecord::WriteStatic(std::string_view object, std::string_view operation, std::string_view arguments,
                             std::string_view outcome, std::string_view answer) const {
  Record(object, "::", operation, arguments, outcome, answer);
}

void CallRecord::Record(std::string_view object, payload::Literal separator, std::string_view operation,
                        std::string_view arguments, std::string_view outcome, std::string_view answer) const {
  using payload::Capture;
  Recorder::Get().Record(ticks_, &FormatCall, Capture(object), Capture(separator), Capture(operation),
                         Capture(arguments), Capture(outcome), Capture(answer));
}

std::string NextName(const char* prefix) {
  std::lock_guard lock(theNamesMutex);
  return prefix + std::to_string(++theCounters[prefix]);
}

void ResetNames() {
  {
    std::lock_guard lock(theNamesMutex);
    theCounters.clear();
  }
  std::lock_guard lock(theEnginesMutex);
  theFirstCounted = theEngines.size();  // counted anew, as the stand-in does; the engines stay alive
}

OrvoRTCSdk::OrvoEngine* WrapEngine(OrvoRTCSdk::OrvoEngine* vendor, const std::string& name) {
  auto* engine = new EngineTap(vendor, name, std::atoi(name.c_str() + 6));
  std::lock_guard lock(theEnginesMutex);
  theEngines.push_back(engine);
  return engine;
}

int WrappedEngineCount() {
  std::lock_guard lock(theEnginesMutex);
  return static_cast<int>(theEngines.size() - theFirstCounted);
}

OrvoRTCSdk::OrvoEngine* WrappedEngineAt(int index) {
  std::lock_guard lock(theEnginesMutex);
  const std::size_t at = theFirstCounted + static_cast<std::size_t>(index);
  return index >= 0 && at < theEngines.size() ? theEngines[at] : nullptr;
}

}  // namespace tap
