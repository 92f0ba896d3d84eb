// lumo-demo: a host that loads lumo_media at run time, as a real host does, and
// drives a whole session on the stand-in engine, which behaves like a small
// engine (simengine::SetBehaviour). The transcript shows:
//
//   host  -> a call the host makes on the library
//   engine<- each call into the engine library that it caused, with its arguments
//   host  <- what the host call returned
//   event -> each event that reached the host's listener, and the thread it arrived on
//   demo  -> a call on the stand-in's control interface, which no real host makes
//
// Every host call names the engine operations it must cause, in order, and the
// session checks the answers a host relies on (the join result, the remote user,
// the selected devices, the screen-share states). The demo exits 0 only when all
// of it went as expected.
//
// The demo links the stand-in engine for its control interface (simengine/
// SimControl.h) and never links lumo_media: it finds the library beside its own
// executable and loads it with dlopen, or LoadLibraryA on Windows, then looks up
// CreateInstance and ReleaseInstance by name.

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "entry/LumoMedia.h"
#include "simengine/SimControl.h"

namespace {

using tessaro::lumo::EventEntry;
using tessaro::lumo::EventRecordA;
using tessaro::lumo::EventRecordB;
using tessaro::lumo::EventRecordC;
using tessaro::lumo::JoinInfo;
using tessaro::lumo::ListEntry;
using tessaro::lumo::RtcManager;
using tessaro::lumo::RtcMediaManager;
using tessaro::lumo::ShareRegion;
using tessaro::lumo::TextEventRecordA;
using tessaro::lumo::TextEventRecordB;

constexpr auto kEventTimeout = std::chrono::seconds(10);
const std::string kChannel = "channel-1";

// Window handles the host hands over; the library passes them on unopened.
void* const kLocalWindow = reinterpret_cast<void*>(std::uintptr_t{0xd0d0});
void* const kRemoteWindow = reinterpret_cast<void*>(std::uintptr_t{0xd1d1});
void* const kScreenWindow = reinterpret_cast<void*>(std::uintptr_t{0xd2d2});

// ---- Formatting values for the transcript -----------------------------------

std::string Format(int value) { return std::to_string(value); }
std::string Format(std::int64_t value) { return std::to_string(value); }
std::string Format(bool value) { return value ? "true" : "false"; }
std::string Format(const std::string& text) { return '"' + text + '"'; }
std::string Format(const char* text) { return Format(std::string(text)); }
std::string Format(const void* pointer) { return simengine::FormatPointer(pointer); }

// A variable of the host's, shown by its name.
struct Name {
  const char* text;
};
std::string Format(Name name) { return name.text; }

std::string Format(std::initializer_list<std::int32_t> values) {
  std::string text = "{";
  for (std::int32_t value : values) {
    text += (text.size() > 1 ? ", " : "") + std::to_string(value);
  }
  return text + "}";
}

// Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) about
// "{" + Format(...) once inlined here.
std::string Format(const ListEntry& entry) {
  std::string text = "{";
  text.append(Format(entry.first)).append(", ").append(Format(entry.second)).append("}");
  return text;
}

std::string Format(const EventEntry& entry) {
  return "{" + Format(entry.text) + ", " + Format(entry.flag) + ", " + Format(entry.value1) + ", " +
         Format(entry.value2) + "}";
}

template <typename Item>
std::string Format(const std::vector<Item>& items) {
  std::string text = "[";
  for (const Item& item : items) {
    text += (text.size() > 1 ? ", " : "") + Format(item);
  }
  return text + "]";
}

std::string Format(const EventRecordA& r) {
  return Format({r.value1,  r.value2,  r.value3,  r.value4,  r.value5,  r.value6,  r.value7,  r.value8,
                 r.value9,  r.value10, r.value11, r.value12, r.value13, r.value14, r.value15, r.value16,
                 r.value17, r.value18, r.value19, r.value20, r.value21, r.value22, r.value23, r.value24,
                 r.value25, r.value26, r.value27, r.value28, r.value29, r.value30});
}
std::string Format(const EventRecordB& r) { return Format({r.value1, r.value2, r.value3, r.value4}); }
std::string Format(const EventRecordC& r) { return Format({r.value1, r.value2, r.value3, r.value4, r.value5}); }
std::string Format(const TextEventRecordA& r) {
  return "{" + Format(r.text) + ", " + Format({r.value1, r.value2, r.value3, r.value4, r.value5, r.value6}) + "}";
}
std::string Format(const TextEventRecordB& r) {
  return "{" + Format(r.text) + ", " + Format({r.value1, r.value2, r.value3, r.value4, r.value5, r.value6, r.value7}) +
         "}";
}

std::string Format(const JoinInfo& info) {
  return "{textA=" + Format(info.textA) + " textB=" + Format(info.textB) + " textC=" + Format(info.textC) +
         " textD=" + Format(info.textD) + " textE=" + Format(info.textE) + " number=" + Format(info.number) +
         " listItem=" + Format(info.listItem) + "}";
}

std::string Format(const ShareRegion& region) {
  return "{flag=" + Format(region.flag) + " value1=" + Format(region.value1) + " value2=" + Format(region.value2) +
         " value3=" + Format(region.value3) + " value4=" + Format(region.value4) + "}";
}

std::string FormatArguments() { return ""; }
template <typename First, typename... Rest>
std::string FormatArguments(const First& first, const Rest&... rest) {
  std::string text = Format(first);
  ((text += ", " + Format(rest)), ...);
  return text;
}

// A call as the transcript shows it: Name(argument, ...).
template <typename... Args>
std::string Call(const std::string& name, const Args&... args) {
  return name + "(" + FormatArguments(args...) + ")";
}

// The operation a trace line names: "engine1.EnterChannel({...}, "c")" gives
// EnterChannel, "OrvoEngine::Create("{...}") -> engine1" gives Create. The
// stand-in's complaints ("!! ...") give "!!", which no call expects.
std::string OperationOf(const std::string& traceLine) {
  if (traceLine.rfind("!!", 0) == 0) {
    return "!!";
  }
  std::string callee = traceLine.substr(0, traceLine.find('('));
  std::size_t separator = callee.find_last_of(".:");
  return separator == std::string::npos ? callee : callee.substr(separator + 1);
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    text += (text.empty() ? "" : ", ") + name;
  }
  return text.empty() ? "(none)" : text;
}

// The engine calls of reading a device list of `count` items with `getter`.
std::vector<std::string> DeviceListCalls(const std::string& getter, std::size_t count) {
  std::vector<std::string> calls{getter, "GetCount"};
  calls.insert(calls.end(), count, "GetItem");
  calls.push_back("Release");
  return calls;
}

// The engine calls of reading the screen-share source list of `count` items: the
// count is read again before every further entry, and each entry takes two items.
std::vector<std::string> SourceListCalls(std::size_t count) {
  std::vector<std::string> calls{"GetScreenShareSourceList", "GetCount"};
  for (std::size_t i = 0; i < count; ++i) {
    calls.insert(calls.end(), {"GetItem", "GetItem", "GetCount"});
  }
  calls.push_back("Release");
  return calls;
}

// ---- Loading the library ----------------------------------------------------

// The directory of the running executable; the library is built beside it.
std::filesystem::path ExecutableDirectory() {
#if defined(_WIN32)
  std::string path(MAX_PATH, '\0');
  DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  return std::filesystem::path(path).parent_path();
#else
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
#endif
}

// A shared library loaded at run time, looked up by name, unloaded on request or
// at destruction: dlopen / dlsym / dlclose, or LoadLibraryA / GetProcAddress /
// FreeLibrary on Windows.
class SharedLibrary {
 public:
#if defined(_WIN32)
  static constexpr const char* kLoadCall = "LoadLibraryA";
  static constexpr const char* kUnloadCall = "FreeLibrary";
#else
  static constexpr const char* kLoadCall = "dlopen";
  static constexpr const char* kUnloadCall = "dlclose";
#endif

  SharedLibrary() = default;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  ~SharedLibrary() { Unload(); }

  // Loads the library; false, with LastError() set, when it cannot be loaded.
  bool Load(const std::string& path) {
#if defined(_WIN32)
    handle_ = LoadLibraryA(path.c_str());
    if (handle_ == nullptr) error_ = "LoadLibraryA failed, error " + std::to_string(GetLastError());
#else
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) error_ = dlerror();
#endif
    return handle_ != nullptr;
  }

  // The named function as `Function`, null when the library does not export it.
  template <typename Function>
  Function Find(const char* name) const {
    static_assert(std::is_pointer_v<Function> && std::is_function_v<std::remove_pointer_t<Function>>);
    return reinterpret_cast<Function>(Symbol(name));
  }

  // Unloads the library if it is loaded; false when the platform refused.
  bool Unload() {
    if (handle_ == nullptr) return true;
#if defined(_WIN32)
    bool unloaded = FreeLibrary(handle_) != 0;
#else
    bool unloaded = dlclose(handle_) == 0;
#endif
    handle_ = nullptr;
    return unloaded;
  }

  const std::string& LastError() const { return error_; }

 private:
  using AnyFunction = void (*)();

  AnyFunction Symbol(const char* name) const {
#if defined(_WIN32)
    return reinterpret_cast<AnyFunction>(GetProcAddress(handle_, name));
#else
    return reinterpret_cast<AnyFunction>(dlsym(handle_, name));
#endif
  }

#if defined(_WIN32)
  HMODULE handle_ = nullptr;
#else
  void* handle_ = nullptr;
#endif
  std::string error_;
};

// ---- The host's listener ----------------------------------------------------

// One event as it reached the listener.
struct Arrival {
  std::string name;  // the listener operation
  std::string line;  // the operation with its arguments
  std::string text;  // its first text argument (channel, user id), if any
  bool onEngineThread = false;
};

// Hands every event over to the host thread, as a host should: the listener runs
// on the engine's thread, so it only writes the event down and returns.
class DemoListener final : public tessaro::lumo::RtcMediaEventListener {
 public:
  explicit DemoListener(std::thread::id hostThread) : hostThread_(hostThread) {}

  // The first `count` events not taken yet, waiting up to `timeout` for them;
  // fewer when they do not all arrive in time.
  std::vector<Arrival> Take(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    arrived_.wait_for(lock, timeout, [&] { return pending_.size() >= count; });
    std::vector<Arrival> taken;
    while (!pending_.empty() && taken.size() < count) {
      taken.push_back(std::move(pending_.front()));
      pending_.pop_front();
    }
    return taken;
  }
  // Every event not taken yet.
  std::vector<Arrival> TakeAll() { return Take(static_cast<std::size_t>(-1), std::chrono::milliseconds(0)); }

  void OnJoinChannelResult(int result, const std::string& channel, int elapsed) override {
    Arrive("OnJoinChannelResult", channel, result, channel, elapsed);
  }
  void OnTextTwoValuesEventA(const std::string& text, int a, int b) override {
    Arrive("OnTextTwoValuesEventA", text, text, a, b);
  }
  void OnEntryListEvent(const std::vector<EventEntry>& entries, int a) override {
    Arrive("OnEntryListEvent", "", entries, a);
  }
  void OnTextTwoValuesEventB(const std::string& text, int a, int b) override {
    Arrive("OnTextTwoValuesEventB", text, text, a, b);
  }
  void OnValueTextEventA(int a, const std::string& text) override { Arrive("OnValueTextEventA", text, a, text); }
  void OnValueTextEventB(int a, const std::string& text) override { Arrive("OnValueTextEventB", text, a, text); }
  void OnSignalEventA() override { Arrive("OnSignalEventA", ""); }
  void OnSignalEventB() override { Arrive("OnSignalEventB", ""); }
  void OnTextFourValuesEvent(const std::string& text, int a, int b, int c, int d) override {
    Arrive("OnTextFourValuesEvent", text, text, a, b, c, d);
  }
  void OnThreeValuesEvent(int a, int b, int c) override { Arrive("OnThreeValuesEvent", "", a, b, c); }
  void OnSignalEventC() override { Arrive("OnSignalEventC", ""); }
  void OnSignalEventD() override { Arrive("OnSignalEventD", ""); }
  void OnSignalEventE() override { Arrive("OnSignalEventE", ""); }
  void OnTwoValuesEvent(int a, int b) override { Arrive("OnTwoValuesEvent", "", a, b); }
  void OnTextTwoValuesEventC(const std::string& text, int a, int b) override {
    Arrive("OnTextTwoValuesEventC", text, text, a, b);
  }
  void OnTextValueEventA(const std::string& text, int a) override { Arrive("OnTextValueEventA", text, text, a); }
  void OnTextValueEventB(const std::string& text, int a) override { Arrive("OnTextValueEventB", text, text, a); }
  void OnValueEvent(int a) override { Arrive("OnValueEvent", "", a); }
  void OnRecordEventA(const EventRecordA& record) override { Arrive("OnRecordEventA", "", record); }
  void OnRecordEventB(const EventRecordB& record) override { Arrive("OnRecordEventB", "", record); }
  void OnRecordEventC(const EventRecordC& record) override { Arrive("OnRecordEventC", "", record); }
  void OnTextRecordEventA(const TextEventRecordA& record) override {
    Arrive("OnTextRecordEventA", record.text, record);
  }
  void OnTextRecordEventB(const TextEventRecordB& record) override {
    Arrive("OnTextRecordEventB", record.text, record);
  }
  void OnUserValueEventA(const std::string& userId, int a) override { Arrive("OnUserValueEventA", userId, userId, a); }
  void OnUserValueEventB(const std::string& userId, int a) override { Arrive("OnUserValueEventB", userId, userId, a); }
  void OnTextEvent(const std::string& text) override { Arrive("OnTextEvent", text, text); }
  void OnScreenSharePublishStateChanged(int oldState, int newState, const std::string& channel) override {
    Arrive("OnScreenSharePublishStateChanged", channel, oldState, newState, channel);
  }

 private:
  // Copies the event out of the engine's temporaries and wakes the host thread.
  template <typename... Args>
  void Arrive(const char* name, const std::string& text, const Args&... args) {
    Arrival arrival{name, Call(name, args...), text, std::this_thread::get_id() != hostThread_};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pending_.push_back(std::move(arrival));
    }
    arrived_.notify_all();
  }

  const std::thread::id hostThread_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Arrival> pending_;
};
static_assert(!std::is_abstract_v<DemoListener>);

// ---- The transcript and its checks ------------------------------------------

class Transcript {
 public:
  void Heading(const std::string& title) { Print("\n-- " + title + " --"); }

  // A host call: prints it, runs it, prints the engine calls it caused and its
  // result, and checks the operations of those engine calls against `expected`.
  template <typename Run>
  auto Host(const std::string& call, const std::vector<std::string>& expected, Run run) {
    Print("host  -> " + call);
    if constexpr (std::is_void_v<std::invoke_result_t<Run>>) {
      run();
      ShowEngineCalls(expected);
    } else {
      auto result = run();
      ShowEngineCalls(expected);
      Print("host  <- " + Format(result));
      return result;
    }
  }

  // A call on the stand-in's control interface; it causes no engine call.
  template <typename Run>
  void Demo(const std::string& call, Run run) {
    Print("demo  -> " + call);
    run();
    ShowEngineCalls({});
  }

  // Waits for the listener to have received the named events, prints them and
  // checks that exactly these arrived, in this order, each on an engine thread.
  std::vector<Arrival> Events(DemoListener& listener, const std::vector<std::string>& expected) {
    std::vector<Arrival> arrivals =
        listener.Take(expected.size(), std::chrono::duration_cast<std::chrono::milliseconds>(kEventTimeout));
    std::vector<std::string> names;
    for (const Arrival& arrival : arrivals) {
      Print("event -> " + arrival.line + (arrival.onEngineThread ? " on engine thread" : " on host thread"));
      names.push_back(arrival.name);
      Check(arrival.onEngineThread, arrival.name + " arrived on an engine thread");
    }
    if (names != expected) {
      Fail("expected events: " + JoinNames(expected));
      Fail("    seen events: " + JoinNames(names));
    }
    return arrivals;
  }

  // Records a failed expectation.
  void Check(bool holds, const std::string& expectation) {
    if (!holds) Fail("expected: " + expectation);
  }
  void Fail(const std::string& problem) {
    Print("!! " + problem);
    asExpected_ = false;
  }
  bool AsExpected() const { return asExpected_; }

  static void Print(const std::string& line) { std::cout << line << '\n' << std::flush; }

 private:
  void ShowEngineCalls(const std::vector<std::string>& expected) {
    std::vector<std::string> seen;
    for (const std::string& line : simengine::TakeTrace()) {
      Print("engine<- " + line);
      seen.push_back(OperationOf(line));
    }
    if (seen != expected) {
      Fail("expected engine calls: " + JoinNames(expected));
      Fail("    seen engine calls: " + JoinNames(seen));
    }
  }

  bool asExpected_ = true;
};

// ---- The session ------------------------------------------------------------

JoinInfo DemoJoinInfo() {
  JoinInfo info;
  info.textA = "demo-app";
  info.textB = "demo-token";
  info.textC = kChannel;
  info.textD = "demo-user";
  info.textE = "demo-host";
  info.number = 42;
  info.listItem = "camera";
  return info;
}

// One kind of device: the host operations that list, select and read it, and the
// device-manager operations each of them calls.
struct DeviceKind {
  simengine::ListKind kind;
  const char* list;
  std::vector<ListEntry> (RtcMediaManager::*listDevices)();
  const char* engineList;
  const char* select;
  int (RtcMediaManager::*selectDevice)(const std::string&);
  const char* engineSelect;
  const char* current;
  std::string (RtcMediaManager::*currentDevice)();
  const char* engineCurrent;
};

const DeviceKind kDeviceKinds[] = {
    {simengine::ListKind::kRecording, "GetRecordingDevices", &RtcMediaManager::GetRecordingDevices,
     "GetRecordingDeviceList", "SetCurrentRecordingDevice", &RtcMediaManager::SetCurrentRecordingDevice,
     "SetActiveRecordingDevice", "GetCurrentRecordingDevice", &RtcMediaManager::GetCurrentRecordingDevice,
     "GetActiveRecordingDevice"},
    {simengine::ListKind::kPlayout, "GetPlayoutDevices", &RtcMediaManager::GetPlayoutDevices, "GetPlayoutDeviceList",
     "SetCurrentPlayoutDevice", &RtcMediaManager::SetCurrentPlayoutDevice, "SetActivePlayoutDevice",
     "GetCurrentPlayoutDevice", &RtcMediaManager::GetCurrentPlayoutDevice, "GetActivePlayoutDevice"},
    {simengine::ListKind::kCamera, "GetCameraDevices", &RtcMediaManager::GetCameraDevices, "GetCameraDeviceList",
     "SetCurrentCamera", &RtcMediaManager::SetCurrentCamera, "SetActiveCamera", "GetCurrentCamera",
     &RtcMediaManager::GetCurrentCamera, "GetActiveCamera"},
};

// Lists one kind of device, selects the second (not the active one) and reads the
// selection back.
void ChooseDevice(Transcript& t, RtcMediaManager& m, const DeviceKind& d) {
  const std::vector<ListEntry> devices =
      t.Host(Call(d.list), DeviceListCalls(d.engineList, simengine::PlausibleList(d.kind).size()),
             [&] { return (m.*d.listDevices)(); });
  t.Check(devices.size() >= 2, std::string(d.list) + " gives at least two devices");
  const std::string device = devices.size() >= 2 ? devices[1].first : std::string();
  const int selected = t.Host(Call(d.select, device), {d.engineSelect}, [&] { return (m.*d.selectDevice)(device); });
  t.Check(selected == 0, std::string(d.select) + " answers 0");
  const std::string now = t.Host(Call(d.current), {d.engineCurrent}, [&] { return (m.*d.currentDevice)(); });
  t.Check(now == device, std::string(d.current) + " answers the selected device");
}

// Stops the stand-in's engine thread when the session ends, also one cut short,
// before the library is unloaded.
struct EngineThreadStopper {
  EngineThreadStopper() = default;
  EngineThreadStopper(const EngineThreadStopper&) = delete;
  EngineThreadStopper& operator=(const EngineThreadStopper&) = delete;
  ~EngineThreadStopper() { simengine::StopEngineThreads(); }
};

// The whole session of a host, from loading the library to unloading it.
void RunSession(Transcript& t) {
  const std::filesystem::path libraryPath = ExecutableDirectory() / LUMO_MEDIA_FILE_NAME;
  const auto listener = std::make_shared<DemoListener>(std::this_thread::get_id());
  SharedLibrary library;
  const EngineThreadStopper stopper;  // destroyed first
  RtcManager* m = nullptr;

  t.Heading("Load the library");
  t.Demo(Call("simengine::SetBehaviour", true), [] {
    simengine::Reset();
    simengine::SetBehaviour(true);
  });
  const bool loaded = t.Host(Call(SharedLibrary::kLoadCall, libraryPath.string()), {},
                             [&] { return library.Load(libraryPath.string()); });
  if (!loaded) return t.Fail(library.LastError());
  const auto createInstance = library.Find<CreateInstanceFunction>("CreateInstance");
  const auto releaseInstance = library.Find<ReleaseInstanceFunction>("ReleaseInstance");
  if (createInstance == nullptr || releaseInstance == nullptr) {
    return t.Fail("CreateInstance or ReleaseInstance is not exported");
  }
  m = t.Host(Call("CreateInstance"), {}, [&] { return createInstance(); });
  if (m == nullptr) return t.Fail("CreateInstance gave null");

  t.Heading("Register the listener and start the engine");
  t.Host(Call("SetListener", Name{"listener"}), {}, [&] { m->SetListener(listener); });
  t.Host(Call("Init", "demo-logs", 2),
         {"SetLogDirPath", "SetLogLevel", "Create", "SetEngineEventListener", "SetStartupOptionA", "SetStartupOptionB",
          "QueryDeviceManager", "QueryDeviceManager", "SetStartupOptionC"},
         [&] { m->Init("demo-logs", 2); });

  t.Heading("Devices and levels");
  for (const DeviceKind& kind : kDeviceKinds) ChooseDevice(t, *m, kind);
  t.Host(Call("SetRecordingLevel", 180), {"SetRecordingDeviceLevel"}, [&] { m->SetRecordingLevel(180); });
  t.Check(t.Host(Call("GetRecordingLevel"), {"GetRecordingDeviceLevel"}, [&] { return m->GetRecordingLevel(); }) == 180,
          "GetRecordingLevel answers the level set");
  t.Host(Call("SetPlayoutLevel", 200), {"SetPlayoutDeviceLevel"}, [&] { m->SetPlayoutLevel(200); });
  t.Check(t.Host(Call("GetPlayoutLevel"), {"GetPlayoutDeviceLevel"}, [&] { return m->GetPlayoutLevel(); }) == 200,
          "GetPlayoutLevel answers the level set");

  t.Heading("Local preview");
  const int profile = 0;  // 480x360 at 15 frames per second
  t.Host(Call("SetVideoProfile", profile), {}, [&] { m->SetVideoProfile(profile); });
  t.Host(Call("SetLocalView", kLocalWindow), {}, [&] { m->SetLocalView(kLocalWindow); });
  t.Check(t.Host(Call("StartPreview"), {"SetupLocalView", "SetVideoEncoding", "BeginPreview"},
                 [&] { return m->StartPreview(); }) == 0,
          "StartPreview answers 0");

  t.Heading("Join a channel; a remote user arrives");
  const JoinInfo info = DemoJoinInfo();
  t.Host(Call("JoinChannel", info),
         {"SetLogLevel", "SetJoinOptionA", "SetJoinOptionB", "SetJoinOptionC", "EnterChannel"},
         [&] { m->JoinChannel(info); });
  const std::vector<Arrival> joined = t.Events(*listener, {"OnJoinChannelResult", "OnUserValueEventA"});
  t.Check(!joined.empty() && joined[0].line == Call("OnJoinChannelResult", 0, kChannel, 0),
          Call("OnJoinChannelResult", 0, kChannel, 0));
  const std::string remoteUser = joined.size() == 2 ? joined[1].text : std::string();
  t.Check(!remoteUser.empty(), "a remote user's id from OnUserValueEventA");

  t.Heading("Remote views");
  t.Host(Call("SetRemoteView", remoteUser, kRemoteWindow), {}, [&] { m->SetRemoteView(remoteUser, kRemoteWindow); });
  t.Host(Call("SetScreenView", kScreenWindow), {}, [&] { m->SetScreenView(kScreenWindow); });
  t.Host(Call("ShowRemoteVideo", remoteUser), {"SubscribeRemoteVideo", "SetupRemoteView"},
         [&] { return m->ShowRemoteVideo(remoteUser); });
  t.Host(Call("HideRemoteVideo", remoteUser), {"SetupRemoteView", "SubscribeRemoteVideo"},
         [&] { m->HideRemoteVideo(remoteUser); });
  t.Host(Call("ShowRemoteScreen", remoteUser), {"SubscribeRemoteVideo", "SetupRemoteView"},
         [&] { return m->ShowRemoteScreen(remoteUser); });
  t.Host(Call("HideRemoteScreen", remoteUser), {"SetupRemoteView", "SubscribeRemoteVideo"},
         [&] { return m->HideRemoteScreen(remoteUser); });

  t.Heading("Share a screen with a region");
  const int sourceType = 2;
  const std::vector<ListEntry> sources =
      t.Host(Call("GetScreenShareSources", sourceType),
             SourceListCalls(simengine::PlausibleList(simengine::ListKind::kScreenSources).size()),
             [&] { return m->GetScreenShareSources(sourceType); });
  // The host turns a source's first text into the id the share operations take.
  int sourceId = -1;
  if (!sources.empty()) {
    const std::string& text = sources.front().first;
    std::from_chars(text.data(), text.data() + text.size(), sourceId);
  }
  t.Check(sourceId >= 0, "a numeric source id in the first source");
  const ShareRegion region{true, 0, 0, 1920, 1080};
  t.Check(t.Host(Call("ShareScreenSourceA", sourceId, region), {"ShareSourceWithRegionA"},
                 [&] { return m->ShareScreenSourceA(sourceId, region); }) == 0,
          "ShareScreenSourceA answers 0");
  const std::vector<Arrival> shared =
      t.Events(*listener, {"OnScreenSharePublishStateChanged", "OnScreenSharePublishStateChanged"});
  t.Check(shared.size() == 2 && shared[1].line == Call("OnScreenSharePublishStateChanged", 2, 3, kChannel),
          Call("OnScreenSharePublishStateChanged", 2, 3, kChannel) + " last");

  t.Heading("Forwarded engine commands");
  t.Host(Call("ForwardEngineCommandA", 7, 9), {"EngineCommandA"}, [&] { return m->ForwardEngineCommandA(7, 9); });
  t.Host(Call("ForwardEngineCommandB", 1, 2), {"EngineCommandB"}, [&] { return m->ForwardEngineCommandB(1, 2); });
  t.Host(Call("ForwardEngineCommandC", 3), {"EngineCommandC"}, [&] { return m->ForwardEngineCommandC(3); });
  t.Host(Call("ForwardEngineCommandD"), {"EngineCommandD"}, [&] { return m->ForwardEngineCommandD(); });
  t.Host(Call("ForwardEngineCommandE", 4), {"EngineCommandE"}, [&] { return m->ForwardEngineCommandE(4); });
  t.Host(Call("ForwardEngineCommandF", 1, 2, 3), {"EngineCommandF"}, [&] { return m->ForwardEngineCommandF(1, 2, 3); });

  t.Heading("Leave; the screen share ends");
  t.Host(Call("LeaveChannel"), {"EndPreview", "ExitChannel"}, [&] { return m->LeaveChannel(); });
  const std::vector<Arrival> left = t.Events(*listener, {"OnScreenSharePublishStateChanged"});
  t.Check(left.size() == 1 && left[0].line == Call("OnScreenSharePublishStateChanged", 3, 1, kChannel),
          Call("OnScreenSharePublishStateChanged", 3, 1, kChannel));

  t.Heading("Release and unload");
  t.Host(Call("ReleaseInstance", Name{"manager"}), {}, [&] { releaseInstance(m); });
  // The stand-in's engine thread is stopped before the library goes: on Windows a
  // join at unload would hang FreeLibrary under the loader lock.
  t.Demo(Call("simengine::StopEngineThreads"), [] { simengine::StopEngineThreads(); });
  for (const Arrival& stray : listener->TakeAll()) t.Fail("unexpected event " + stray.line);
  // Unloading destroys the manager: it withdraws its registration from the engine
  // and gives the video, then the audio device manager back.
  m = nullptr;
  const bool unloaded = t.Host(Call(SharedLibrary::kUnloadCall, Name{"library"}),
                               {"SetEngineEventListener", "Release", "Release"}, [&] { return library.Unload(); });
  t.Check(unloaded, "the library unloads");
}

}  // namespace

int main() {
  Transcript t;
  Transcript::Print("lumo-demo: a host session on the stand-in engine");
  Transcript::Print("  host  -> a call the host makes     engine<- an engine call it caused");
  Transcript::Print("  host  <- what the call returned    event -> an event that reached the host");
  Transcript::Print("  demo  -> a call on the stand-in's control interface (no real host makes it)");
  RunSession(t);
  Transcript::Print(t.AsExpected() ? "\ndemo: the session went as expected"
                                   : "\ndemo: the session did NOT go as expected");
  return t.AsExpected() ? 0 : 1;
}
