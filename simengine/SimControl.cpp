// The control interface: configuration, the trace and access to the engines.
#include "simengine/SimControl.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string_view>

#include "simengine/CallWithRecord.h"
#include "simengine/ListenerBase.h"
#include "simengine/SimObjects.h"
#include "transcript/Format.h"
#include "transcript/Replay.h"

namespace simengine {
namespace {

using detail::State;
using detail::TheState;

// Runs `change` on the state under its lock.
template <typename Change>
void Configure(Change change) {
  // `change` runs with the lock held, so it should work on the state it is given and not call the
  // functions here that lock the state themselves.
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  change(state);
}

// The engine at `index` since the last Reset, or null; the caller holds the lock.
detail::EngineImpl* EngineAtLocked(const State& state, int index) {
  // The index counts from 0 while the names count from 1, so index 0 is engine1. An index below 0
  // or past the last engine gives null.
  if (index < 0 || static_cast<std::size_t>(index) >= state.engines.size()) {
    return nullptr;
  }
  return state.engines[static_cast<std::size_t>(index)];
}

// The engine operations whose result SetResult configures: every one that
// answers an int, but GetCount, whose answer is the list's (SetListCount).
constexpr std::string_view kResultOperations[] = {"SetLogDirPath",
                                                  "QueryDeviceManager",
                                                  "SetEngineEventListener",
                                                  "SetStartupOptionA",
                                                  "SetStartupOptionB",
                                                  "SetStartupOptionC",
                                                  "SetVideoEncoding",
                                                  "EnterChannel",
                                                  "ExitChannel",
                                                  "SetupLocalView",
                                                  "SetupRemoteView",
                                                  "BeginPreview",
                                                  "EndPreview",
                                                  "SubscribeRemoteVideo",
                                                  "SetJoinOptionA",
                                                  "SetJoinOptionB",
                                                  "SetJoinOptionC",
                                                  "EngineCommandA",
                                                  "EngineCommandB",
                                                  "EngineCommandC",
                                                  "EngineCommandD",
                                                  "EngineCommandE",
                                                  "EngineCommandF",
                                                  "ShareSourceWithRegionA",
                                                  "ShareSourceWithRegionB",
                                                  "SetActiveRecordingDevice",
                                                  "SetActivePlayoutDevice",
                                                  "SetActiveCamera",
                                                  "GetRecordingDeviceLevel",
                                                  "GetPlayoutDeviceLevel"};

}  // namespace

// Works in three steps: switch the behaviour off, stop the engine thread, then forget the rest.
// The lock is released between them, so calls from other threads can fall in between.
void Reset() {
  State& state = TheState();
  {
    std::lock_guard lock(state.mutex);
    // Done before the thread is stopped, so that engine calls made during the stop queue no new
    // events.
    state.behaviour = false;
  }
  // Without the lock: a task being delivered takes it. Undelivered events are dropped.
  state.engineThread.Stop(false);
  std::lock_guard lock(state.mutex);
  // Comes after the stop, when the events queued earlier have been run or dropped and can no
  // longer act on the cleared state.
  state.ForgetLocked();
}

std::vector<std::string> Trace() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  // The copy is made before the lock is released, so the caller can read it while other threads go
  // on recording.
  return state.trace;
}

std::vector<std::string> ListenerBaseCalls() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  return state.listenerBase;
}

// Runs on whichever thread constructs, destroys or calls the listener, hence the lock. The calls
// go into a list of their own and leave the trace that tests compare unchanged.
void ListenerBaseRan(const char* what) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  state.listenerBase.emplace_back(what);
}

std::vector<std::string> TakeTrace() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  std::vector<std::string> taken;
  // The swap takes the lines and empties the trace under one lock, so a line recorded by another
  // thread lands either in this result or in the next, never in both or neither.
  taken.swap(state.trace);
  return taken;
}

// Throws std::invalid_argument unless `operation` answers a configurable result.
void CheckResultOperation(const char* function, const std::string& operation) {
  // The whole name must match, including case: "BeginPreview" passes, "beginPreview" does not.
  // `function` only names the caller in the message, for instance "simengine::SetHang: no engine
  // operation named ...".
  if (std::find(std::begin(kResultOperations), std::end(kResultOperations), operation) == std::end(kResultOperations)) {
    throw std::invalid_argument(std::string("simengine::") + function + ": no engine operation named \"" + operation +
                                "\" answers a configurable result");
  }
}

// The name is checked before the state is touched, so a rejected one changes nothing. Setting the
// same operation again replaces its earlier result.
void SetResult(const std::string& operation, int result) {
  CheckResultOperation("SetResult", operation);
  Configure([&](State& state) { state.results[operation] = result; });
}

void SetHang(const std::string& operation) {
  CheckResultOperation("SetHang", operation);
  // Assigned and not added to, so a later call replaces the operation named before.
  Configure([&](State& state) { state.hangs = operation; });
}

// Replaces the items only. A count set earlier with SetListCount stays in force, so a count of 5
// is still answered after setting two items here.
void SetList(ListKind kind, std::vector<std::pair<std::string, std::string>> items) {
  Configure([&](State& state) { state.List(kind).items = std::move(items); });
}

void SetListCount(ListKind kind, int count) {
  // The count is not compared with the items, so it may be larger, smaller or negative.
  Configure([&](State& state) { state.List(kind).count = count; });
}

// The items are kept while the list is null, so passing false brings them back.
void SetNullList(ListKind kind, bool null) {
  Configure([&](State& state) { state.List(kind).null = null; });
}

void SetActiveDevice(ListKind kind, std::string text) {
  // The text is stored as given, without a check that the list contains such an item.
  Configure([&](State& state) { state.List(kind).active = std::move(text); });
}

void SetNullCreate(bool null) {
  Configure([&](State& state) { state.nullCreate = null; });
}

void SetNullDeviceManager(int kind, bool null) {
  Configure([&](State& state) {
    // `kind` becomes an array index, so other values are ignored without an error.
    // QueryDeviceManager answers null for those kinds anyway.
    if (kind == OrvoRTCSdk::kAudioDeviceManagerKind || kind == OrvoRTCSdk::kVideoDeviceManagerKind) {
      state.nullDeviceManager[static_cast<std::size_t>(kind)] = null;
    }
  });
}

int EngineCount() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  return static_cast<int>(state.engines.size());
}

// The pointer is still usable after the lock is released, because engines are not destroyed, not
// even by Reset.
OrvoRTCSdk::OrvoEngine* EngineAt(int index) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  return EngineAtLocked(state, index);
}

OrvoRTCSdk::OrvoEngineEventListener* ListenerOf(int index) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  const detail::EngineImpl* engine = EngineAtLocked(state, index);
  // Null can mean two things here: no engine at that index, or an engine without a listener.
  return engine ? engine->ListenerLocked() : nullptr;
}

OrvoRTCSdk::OrvoEngineEventListener* LastListener() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  // The emptiness check is needed because back() on an empty vector is undefined.
  return state.engines.empty() ? nullptr : state.engines.back()->ListenerLocked();
}

std::string FormatPointer(const void* pointer) { return transcript::Pointer(pointer); }

std::string FormatText(const char* text) { return transcript::Quote(text); }

void SetBehaviour(bool on) {
  Configure([&](State& state) {
    state.behaviour = on;
    if (on) {
      // Overwrites the lists, active devices and levels, so custom contents have to be set after
      // switching the behaviour on. Switching on again while it is already on also resets them.
      state.ApplyPlausibleContentsLocked();
    }
  });
}

// The state lock is deliberately not taken: the queued tasks that Stop(true) runs need it to read
// the listener, and waiting for them while holding it would block both sides.
void StopEngineThreads() {
  transcript::ReplayDrain();
  TheState().engineThread.Stop(true);
}

// Answers a reason when the transcript cannot be replayed and an empty optional on success, so a
// result that tests as true means failure.
std::optional<std::string> StartReplay(const std::string& transcript) {
  return transcript::StartReplayText(transcript);
}

std::vector<std::string> FinishReplay() { return transcript::FinishReplayReport(); }

}  // namespace simengine

#if defined(_WIN32) && defined(__i386__)
// The Microsoft-ABI stand-in's control of the same name (simengine/msabi/MsabiEngineControl.h):
// OnLeaveChannelResult to the last engine's listener with a record of `words` words.
extern "C" __declspec(dllexport) int OrvoSimLeaveWithRecord(int result, int words) {
  // LastListener has released the state lock before LeaveWithRecord starts, so the callback does
  // not run under it.
  return simengine::LeaveWithRecord(simengine::LastListener(), result, words);
}
#endif
