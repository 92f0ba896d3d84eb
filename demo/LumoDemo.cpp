// lumo-demo: a host that loads lumo_media at run time, as a real host does, and
// drives a short session on the stand-in engine. It prints every host call, the
// engine-library calls that call caused (from the stand-in's trace) and every
// event, with the thread it arrived on.
//
// The session is a table of steps. Each step names the engine operations it must
// cause, in order; the demo exits 0 only when every step caused exactly those and
// the join was answered by OnJoinChannelResult from an engine thread.
//
// The demo links the stand-in engine for its control interface (simengine/
// SimControl.h) and never links lumo_media: it finds the library beside its own
// executable and loads it with dlopen, or LoadLibraryA on Windows.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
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
using tessaro::lumo::RtcManager;
using tessaro::lumo::TextEventRecordA;
using tessaro::lumo::TextEventRecordB;

constexpr auto kJoinResultTimeout = std::chrono::seconds(5);
constexpr const char* kChannel = "channel-1";

// ---- Transcript -------------------------------------------------------------

// Writes one whole line; engine threads write events while the host thread runs.
void Print(const std::string& line) {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  std::cout << line << '\n' << std::flush;
}

std::string Format(int value) { return std::to_string(value); }
std::string Format(std::int64_t value) { return std::to_string(value); }
std::string Format(bool value) { return value ? "true" : "false"; }
std::string Format(const std::string& text) { return '"' + text + '"'; }

std::string Format(std::initializer_list<std::int32_t> values) {
  std::string text = "{";
  for (std::int32_t value : values) {
    text += (text.size() > 1 ? ", " : "") + std::to_string(value);
  }
  return text + "}";
}

std::string Format(const EventEntry& entry) {
  return "{" + Format(entry.text) + ", " + Format(entry.flag) + ", " + Format(entry.value1) + ", " +
         Format(entry.value2) + "}";
}

std::string Format(const std::vector<EventEntry>& entries) {
  std::string text = "[";
  for (const EventEntry& entry : entries) {
    text += (text.size() > 1 ? ", " : "") + Format(entry);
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

std::string FormatArguments() { return ""; }
template <typename First, typename... Rest>
std::string FormatArguments(const First& first, const Rest&... rest) {
  std::string text = Format(first);
  ((text += ", " + Format(rest)), ...);
  return text;
}

// The operation a trace line names: "engine1.EnterChannel({...}, "c")" gives
// EnterChannel, "OrvoEngine::Create("{...}") -> engine1" gives Create. The
// stand-in's complaints ("!! ...") give "!!", which no step expects.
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

// ---- Loading the library ----------------------------------------------------

// The directory of the running executable; the library is installed beside it.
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

// What OnJoinChannelResult delivered, and on which thread.
struct JoinResult {
  int result = 0;
  std::string channel;
  int elapsed = 0;
  bool onEngineThread = false;
};

// Prints every event with the thread it arrived on, and hands the join result to
// the host thread waiting for it.
class DemoListener final : public tessaro::lumo::RtcMediaEventListener {
 public:
  explicit DemoListener(std::thread::id hostThread) : hostThread_(hostThread) {}

  // The join result, once it has arrived; nothing if it does not within `timeout`.
  std::optional<JoinResult> WaitForJoinResult(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    joined_.wait_for(lock, timeout, [this] { return joinResult_.has_value(); });
    return joinResult_;
  }

  void OnJoinChannelResult(int result, const std::string& channel, int elapsed) override {
    Report("OnJoinChannelResult", result, channel, elapsed);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      joinResult_ = JoinResult{result, channel, elapsed, OnEngineThread()};
    }
    joined_.notify_all();
  }
  void OnTextTwoValuesEventA(const std::string& text, int a, int b) override {
    Report("OnTextTwoValuesEventA", text, a, b);
  }
  void OnEntryListEvent(const std::vector<EventEntry>& entries, int a) override {
    Report("OnEntryListEvent", entries, a);
  }
  void OnTextTwoValuesEventB(const std::string& text, int a, int b) override {
    Report("OnTextTwoValuesEventB", text, a, b);
  }
  void OnValueTextEventA(int a, const std::string& text) override { Report("OnValueTextEventA", a, text); }
  void OnValueTextEventB(int a, const std::string& text) override { Report("OnValueTextEventB", a, text); }
  void OnSignalEventA() override { Report("OnSignalEventA"); }
  void OnSignalEventB() override { Report("OnSignalEventB"); }
  void OnTextFourValuesEvent(const std::string& text, int a, int b, int c, int d) override {
    Report("OnTextFourValuesEvent", text, a, b, c, d);
  }
  void OnThreeValuesEvent(int a, int b, int c) override { Report("OnThreeValuesEvent", a, b, c); }
  void OnSignalEventC() override { Report("OnSignalEventC"); }
  void OnSignalEventD() override { Report("OnSignalEventD"); }
  void OnSignalEventE() override { Report("OnSignalEventE"); }
  void OnTwoValuesEvent(int a, int b) override { Report("OnTwoValuesEvent", a, b); }
  void OnTextTwoValuesEventC(const std::string& text, int a, int b) override {
    Report("OnTextTwoValuesEventC", text, a, b);
  }
  void OnTextValueEventA(const std::string& text, int a) override { Report("OnTextValueEventA", text, a); }
  void OnTextValueEventB(const std::string& text, int a) override { Report("OnTextValueEventB", text, a); }
  void OnValueEvent(int a) override { Report("OnValueEvent", a); }
  void OnRecordEventA(const EventRecordA& record) override { Report("OnRecordEventA", record); }
  void OnRecordEventB(const EventRecordB& record) override { Report("OnRecordEventB", record); }
  void OnRecordEventC(const EventRecordC& record) override { Report("OnRecordEventC", record); }
  void OnTextRecordEventA(const TextEventRecordA& record) override { Report("OnTextRecordEventA", record); }
  void OnTextRecordEventB(const TextEventRecordB& record) override { Report("OnTextRecordEventB", record); }
  void OnUserValueEventA(const std::string& userId, int a) override { Report("OnUserValueEventA", userId, a); }
  void OnUserValueEventB(const std::string& userId, int a) override { Report("OnUserValueEventB", userId, a); }
  void OnTextEvent(const std::string& text) override { Report("OnTextEvent", text); }
  void OnScreenSharePublishStateChanged(int oldState, int newState, const std::string& channel) override {
    Report("OnScreenSharePublishStateChanged", oldState, newState, channel);
  }

 private:
  bool OnEngineThread() const { return std::this_thread::get_id() != hostThread_; }

  template <typename... Args>
  void Report(const char* event, const Args&... args) const {
    Print(std::string("event -> ") + event + "(" + FormatArguments(args...) + ") on " +
          (OnEngineThread() ? "engine thread" : "host thread"));
  }

  const std::thread::id hostThread_;
  std::mutex mutex_;
  std::condition_variable joined_;
  std::optional<JoinResult> joinResult_;
};
static_assert(!std::is_abstract_v<DemoListener>);

// ---- The session ------------------------------------------------------------

// Everything the steps share.
struct Session {
  SharedLibrary library;
  CreateInstanceFunction createInstance = nullptr;
  ReleaseInstanceFunction releaseInstance = nullptr;
  RtcManager* manager = nullptr;
  std::shared_ptr<DemoListener> listener;
  bool engineThreadsStopped = false;
};

// What running a step's call gave.
struct Outcome {
  bool canGoOn = true;  // false: later steps would have nothing to work on
  std::string result;   // printed after the engine calls, when not empty
  std::string problem;  // set when the call itself went wrong
};

Outcome Result(int value) { return {true, std::to_string(value), ""}; }
Outcome Failure(std::string problem) { return {false, "", std::move(problem)}; }

struct Step {
  std::string actor;  // who makes the call: "host", or "demo" on the stand-in
  std::string call;   // the call as printed
  std::function<Outcome(Session&)> run;
  std::vector<std::string> engineCalls;  // operations the call must cause, in order
  bool awaitsJoinResult = false;
};

void* LocalViewHandle() { return reinterpret_cast<void*>(std::uintptr_t{0xd0d0}); }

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

std::filesystem::path LibraryPath() { return ExecutableDirectory() / LUMO_MEDIA_FILE_NAME; }

std::vector<Step> SessionSteps() {
  return {
      {"demo",
       "simengine::SetBehaviour(true)",
       [](Session&) {
         simengine::Reset();
         simengine::SetBehaviour(true);
         return Outcome{};
       },
       {}},
      {"host",
       std::string(SharedLibrary::kLoadCall) + "(" + Format(LibraryPath().string()) + ")",
       [](Session& s) {
         if (!s.library.Load(LibraryPath().string())) return Failure(s.library.LastError());
         s.createInstance = s.library.Find<CreateInstanceFunction>("CreateInstance");
         s.releaseInstance = s.library.Find<ReleaseInstanceFunction>("ReleaseInstance");
         if (s.createInstance == nullptr || s.releaseInstance == nullptr) {
           return Failure("CreateInstance or ReleaseInstance is not exported");
         }
         return Outcome{};
       },
       {}},
      {"host",
       "CreateInstance()",
       [](Session& s) {
         s.manager = s.createInstance();
         if (s.manager == nullptr) return Failure("CreateInstance gave null");
         return Outcome{true, "manager " + simengine::FormatPointer(s.manager), ""};
       },
       {}},
      {"host",
       "SetListener(listener)",
       [](Session& s) {
         s.manager->SetListener(s.listener);
         return Outcome{};
       },
       {}},
      {"host",
       "Init(\"demo-logs\", 2)",
       [](Session& s) {
         s.manager->Init("demo-logs", 2);
         return Outcome{};
       },
       {"SetLogDirPath", "SetLogLevel", "Create", "SetEngineEventListener", "SetStartupOptionA", "SetStartupOptionB",
        "QueryDeviceManager", "QueryDeviceManager", "SetStartupOptionC"}},
      {"host",
       "SetLocalView(" + simengine::FormatPointer(LocalViewHandle()) + ")",
       [](Session& s) {
         s.manager->SetLocalView(LocalViewHandle());
         return Outcome{};
       },
       {}},
      {"host",
       "StartPreview()",
       [](Session& s) { return Result(s.manager->StartPreview()); },
       {"SetupLocalView", "SetVideoEncoding", "BeginPreview"}},
      {"host",
       "JoinChannel(" + Format(DemoJoinInfo()) + ")",
       [](Session& s) {
         s.manager->JoinChannel(DemoJoinInfo());
         return Outcome{};
       },
       {"SetLogLevel", "SetJoinOptionA", "SetJoinOptionB", "SetJoinOptionC", "EnterChannel"},
       true},
      {"host",
       "LeaveChannel()",
       [](Session& s) { return Result(s.manager->LeaveChannel()); },
       {"EndPreview", "ExitChannel"}},
      {"host",
       "ReleaseInstance(manager)",
       [](Session& s) {
         s.releaseInstance(s.manager);
         return Outcome{};
       },
       {}},
      {"demo",
       "simengine::StopEngineThreads()",
       [](Session& s) {
         simengine::StopEngineThreads();
         s.engineThreadsStopped = true;
         return Outcome{};
       },
       {}},
      // Unloading destroys the manager: it withdraws its registration and gives
      // the video, then the audio device manager back.
      {"host",
       std::string(SharedLibrary::kUnloadCall) + "(library)",
       [](Session& s) {
         s.manager = nullptr;
         if (!s.library.Unload()) return Failure("the library could not be unloaded");
         return Outcome{};
       },
       {"SetEngineEventListener", "Release", "Release"}},
  };
}

// Prints the engine calls since the last step and says whether their operations
// are exactly the expected ones.
bool ShowEngineCalls(const std::vector<std::string>& expected) {
  std::vector<std::string> seen;
  for (const std::string& line : simengine::TakeTrace()) {
    Print("engine<- " + line);
    seen.push_back(OperationOf(line));
  }
  if (seen == expected) return true;
  Print("!! expected engine calls: " + JoinNames(expected));
  Print("!!     seen engine calls: " + JoinNames(seen));
  return false;
}

// Waits for the engine's answer to the join and says whether it is the expected one.
bool CheckJoinResult(DemoListener& listener) {
  std::optional<JoinResult> joined =
      listener.WaitForJoinResult(std::chrono::duration_cast<std::chrono::milliseconds>(kJoinResultTimeout));
  if (!joined) {
    Print("!! no OnJoinChannelResult within " + std::to_string(kJoinResultTimeout.count()) + " s");
    return false;
  }
  if (joined->result != 0 || joined->channel != kChannel || !joined->onEngineThread) {
    Print("!! expected OnJoinChannelResult(0, " + Format(std::string(kChannel)) + ", ...) on engine thread");
    return false;
  }
  return true;
}

// Runs the steps in order; true when every one went as expected.
bool RunSession(Session& session, const std::vector<Step>& steps) {
  bool asExpected = true;
  for (const Step& step : steps) {
    Print(step.actor + "  -> " + step.call);
    Outcome outcome = step.run(session);
    asExpected = ShowEngineCalls(step.engineCalls) && asExpected;
    if (!outcome.result.empty()) Print(step.actor + "  <- " + outcome.result);
    if (!outcome.problem.empty()) {
      Print("!! " + outcome.problem);
      asExpected = false;
    }
    if (!outcome.canGoOn) return false;
    if (step.awaitsJoinResult) asExpected = CheckJoinResult(*session.listener) && asExpected;
  }
  return asExpected;
}

}  // namespace

int main() {
  Session session;
  session.listener = std::make_shared<DemoListener>(std::this_thread::get_id());

  bool asExpected = RunSession(session, SessionSteps());

  // A session cut short still stops the engine thread before the library goes.
  if (!session.engineThreadsStopped) simengine::StopEngineThreads();

  Print(asExpected ? "demo: the session went as expected" : "demo: the session did NOT go as expected");
  return asExpected ? 0 : 1;
}
