/*
 * Implements the engine's interfaces with static objects whose methods return at once, so that a
 * benchmark over them measures the calling code and not an engine. OrvoEngine::Create hands out
 * the one engine, optionally passed through an installed wrapper, and QueryDeviceManager leads
 * from it to the audio and video device managers. Their device lists all read one vector that the
 * benchmark supplies through SetDeviceListItems, which has to happen before a list is expected to
 * have entries. The String members defined at the end keep a bare pointer to the caller's text, so
 * they neither allocate nor copy characters.
 */
#include "bench/NullEngine.h"

#include <new>

#include "simengine/ListenerBase.h"

namespace lumo_bench {
namespace {

using OrvoRTCSdk::DeviceList;
using OrvoRTCSdk::EngineListItem;
using OrvoRTCSdk::String;

// Borrowed, not owned: the vector must outlive its use by the lists. While this is null,
// GetCount() reports 0.
const std::vector<DeviceTexts>* deviceItems = nullptr;

class NullDeviceList final : public DeviceList {
 public:
  int GetCount() override { return deviceItems != nullptr ? static_cast<int>(deviceItems->size()) : 0; }
  // Builds the item with placement new in storage the caller provides, so fetching an item takes
  // no heap memory for the item itself. There is no range check: `index` must lie in 0 to
  // GetCount() - 1, which also rules out a call while no vector is set. The item is made from
  // pointers into the vector's own strings.
  EngineListItem* GetItemInto(EngineListItem* result, int index) override {
    const DeviceTexts& item = (*deviceItems)[static_cast<std::size_t>(index)];
    return new (result) EngineListItem(item.first.c_str(), item.second.c_str());
  }
  // The list is a static object, so there is nothing to give back, and callers may fetch and
  // release it any number of times.
  void Release() override {}
};

// One list serves recording devices, playout devices and cameras. It has no state of its own, so
// the three share it and report the same entries.
NullDeviceList theDeviceList;

class NullAudioDevices final : public OrvoRTCSdk::IOrvoEngineAudioDeviceManager {
 public:
  DeviceList* GetRecordingDeviceList() override { return &theDeviceList; }
  // Constructs an empty String in the caller's storage, which therefore must be raw memory of
  // sufficient size and alignment.
  String* GetActiveRecordingDeviceInto(String* result) override { return new (result) String(); }
  int SetActiveRecordingDevice(const char* /*device*/) override { return 0; }
  DeviceList* GetPlayoutDeviceList() override { return &theDeviceList; }
  String* GetActivePlayoutDeviceInto(String* result) override { return new (result) String(); }
  int SetActivePlayoutDevice(const char* /*device*/) override { return 0; }
  void SetRecordingDeviceLevel(int /*level*/) override {}
  int GetRecordingDeviceLevel() override { return 0; }
  void SetPlayoutDeviceLevel(int /*level*/) override {}
  int GetPlayoutDeviceLevel() override { return 0; }
  void Release() override {}
};

class NullVideoDevices final : public OrvoRTCSdk::IOrvoEngineVideoDeviceManager {
 public:
  DeviceList* GetCameraDeviceList() override { return &theDeviceList; }
  String* GetActiveCameraInto(String* result) override { return new (result) String(); }
  int SetActiveCamera(const char* /*device*/) override { return 0; }
  void Release() override {}
};

NullAudioDevices theAudioDevices;
NullVideoDevices theVideoDevices;

class NullEngine final : public OrvoRTCSdk::OrvoEngine {
 public:
  // Each pointer is converted to its interface type before it becomes a void*, because the caller
  // casts back to that interface. Any other kind returns 0 as well but leaves *result as it was,
  // so callers should set it to null first, as the Commands fixture does.
  int QueryDeviceManager(int kind, void** result) override {
    if (kind == OrvoRTCSdk::kAudioDeviceManagerKind) {
      *result = static_cast<OrvoRTCSdk::IOrvoEngineAudioDeviceManager*>(&theAudioDevices);
    } else if (kind == OrvoRTCSdk::kVideoDeviceManagerKind) {
      *result = static_cast<OrvoRTCSdk::IOrvoEngineVideoDeviceManager*>(&theVideoDevices);
    }
    return 0;
  }
  // The listener is not kept, so this engine never raises an event. Benchmarks that need events
  // call the listener themselves.
  int SetEngineEventListener(OrvoRTCSdk::OrvoEngineEventListener* /*listener*/) override { return 0; }
  int SetStartupOptionA(int /*value*/) override { return 0; }
  int SetStartupOptionB(int /*value*/) override { return 0; }
  int SetVideoEncoding(const OrvoRTCSdk::EngineEncodingInfo& /*encoding*/) override { return 0; }
  int EnterChannel(const OrvoRTCSdk::EngineJoinInfo& /*info*/, const char* /*channel*/) override { return 0; }
  int ExitChannel() override { return 0; }
  int SetupLocalView(OrvoRTCSdk::EngineViewInfo /*view*/, OrvoRTCSdk::OrvoEngineVideoTrack /*track*/) override {
    return 0;
  }
  int BeginPreview() override { return 0; }
  int EndPreview() override { return 0; }
  int EngineCommandC(int /*value*/) override { return 0; }
  int EngineCommandB(int /*a*/, int /*b*/) override { return 0; }
  int SetJoinOptionC(int /*value*/) override { return 0; }
  int SetJoinOptionB(int /*value*/) override { return 0; }
  int SetJoinOptionA(int /*value*/) override { return 0; }
  int EngineCommandA(int /*a*/, int /*b*/) override { return 0; }
  int SetupRemoteView(OrvoRTCSdk::EngineViewInfo /*view*/, const char* /*userId*/,
                      OrvoRTCSdk::OrvoEngineVideoTrack /*track*/) override {
    return 0;
  }
  int SetStartupOptionC(int /*value*/) override { return 0; }
  int SubscribeRemoteVideo(const char* /*userId*/, OrvoRTCSdk::OrvoEngineVideoTrack /*track*/,
                           bool /*subscribe*/) override {
    return 0;
  }
  int ShareSourceWithRegionA(int /*sourceId*/, const OrvoRTCSdk::EngineShareRegion* /*region*/) override { return 0; }
  int ShareSourceWithRegionB(int /*sourceId*/, const OrvoRTCSdk::EngineShareRegion* /*region*/) override { return 0; }
  int EngineCommandD() override { return 0; }
  // Null here, unlike the device lists, which are real objects even when they hold no entries.
  OrvoRTCSdk::ScreenSourceList* GetScreenShareSourceList(bool /*flag*/) override { return nullptr; }
  int EngineCommandE(int /*value*/) override { return 0; }
  int EngineCommandF(int /*a*/, int /*b*/, int /*c*/) override { return 0; }
};

NullEngine theEngine;
// A writable array and not a literal, because String holds a plain char* and its default
// constructor points here.
char emptyText[] = "";

}  // namespace

void SetDeviceListItems(const std::vector<DeviceTexts>* items) { deviceItems = items; }

// Null means that Create returns the engine itself. Otherwise each Create call returns whatever
// this function makes of it; pointers handed out earlier are unaffected.
OrvoRTCSdk::OrvoEngine* (*theWrap)(OrvoRTCSdk::OrvoEngine*) = nullptr;

void WrapCreatedEngines(OrvoRTCSdk::OrvoEngine* (*wrap)(OrvoRTCSdk::OrvoEngine* engine)) { theWrap = wrap; }

}  // namespace lumo_bench

namespace OrvoRTCSdk {

// The configuration is ignored. Without a wrapper, repeated calls return the same object, so the
// manager under test and a hand-written baseline can share one engine.
OrvoEngine* OrvoEngine::Create(const char* /*config*/) {
  return lumo_bench::theWrap != nullptr ? lumo_bench::theWrap(&lumo_bench::theEngine) : &lumo_bench::theEngine;
}
void OrvoEngine::SetLogLevel(OrvoEngineLogLevel /*level*/) {}
int OrvoEngine::SetLogDirPath(const char* /*path*/) { return 0; }

// The benchmark keeps every text alive while a String points at it.
String::String() : data_(lumo_bench::emptyText), size_(0), reserved_(0) {}
// The length is not measured: String("usb:3") has size_ 0, while c_str() still returns the
// caller's pointer. The const_cast only fits the member's type; nothing here writes through it.
String::String(const char* text) : data_(const_cast<char*>(text)), size_(0), reserved_(0) {}
// Copies share the same pointer, which works because the destructor frees nothing.
String::String(const String& other) = default;
String& String::operator=(const String& other) = default;
String::~String() {}  // out of line, as the engine library's; it frees nothing here
const char* String::c_str() const { return data_; }

}  // namespace OrvoRTCSdk

// The listener base (simengine/ListenerBase.cpp) reports nothing here.
void simengine::ListenerBaseRan(const char* /*what*/) {}
