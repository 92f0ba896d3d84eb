// Arbitrary sequences of host operations against the stand-in engine, audited
// call by call through the stand-in's trace.
//
// An input is a series of steps: host operations (every command, Init, Uninit,
// the library's ReleaseInstance and CreateInstance, SetListener, the three view
// setters), changes to the stand-in's answers (null engine, null device managers,
// null lists, list contents and counts, active devices, results of any engine
// operation) and engine events through the listener the engine has registered.
// The manager is destroyed at the end. Throughout:
//   - an engine call goes only to the engine the manager holds, and none is made
//     while it holds none;
//   - a device manager is called only while held, and every one obtained is given
//     back exactly once, when Init replaces it or the manager is destroyed;
//   - every list object is released exactly once, by the operation that obtained
//     it, and never used after;
//   - every operation without its engine or device manager gives its fixed answer
//     (-1, empty, 0) and calls nothing; with them, an int result is the result of
//     its last engine call, lists and texts are the stand-in's;
//   - the engine's registered listener is the manager while it lives, events reach
//     a live host listener, and the registration is withdrawn at destruction.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "entry/LumoMedia.h"
#include "fuzz/ByteReader.h"
#include "fuzz/Checks.h"
#include "manager/RtcManager.h"
#include "simengine/SimControl.h"
#include "tests/support/RecordingListener.h"

namespace lumo_fuzz {
namespace {

using simengine::ListKind;
using tessaro::lumo::ListEntry;
using tessaro::lumo::RtcManager;

// One line of the stand-in's trace, taken apart.
struct TraceLine {
  std::string text;
  std::string object;     // "OrvoEngine" for the statics, else e.g. "engine1", "audio2"
  std::string operation;  // e.g. "QueryDeviceManager"
  std::string outcome;    // the handed-out object's name after " -> ", or ""
  bool misuse = false;    // a "!! " line: a call after Release() or a second Release()
};

// Splits one trace line into its parts. "OrvoEngine::SetLogLevel(3)" gives object "OrvoEngine" and
// operation "SetLogLevel", while "engine1.QueryDeviceManager(0) -> audio2" gives "engine1",
// "QueryDeviceManager" and outcome "audio2". A line of neither shape keeps an empty object, which
// Audit then reports as unexpected.
TraceLine Parse(const std::string& text) {
  TraceLine line;
  line.text = text;
  // A misuse line keeps only its text, so Audit has to test the flag before it looks at the
  // object.
  if (text.rfind("!! ", 0) == 0) {
    line.misuse = true;
    return line;
  }
  // Only the part before the first parenthesis is searched for "::" and ".", since the argument
  // texts may hold either. Without a parenthesis the whole line counts as the callee.
  const std::size_t open = text.find('(');
  const std::string callee = text.substr(0, open);
  const std::size_t statics = callee.find("::");
  const std::size_t dot = callee.find('.');
  if (statics != std::string::npos) {
    line.object = callee.substr(0, statics);
    line.operation = callee.substr(statics + 2);
  } else if (dot != std::string::npos) {
    line.object = callee.substr(0, dot);
    line.operation = callee.substr(dot + 1);
  }
  // The last closing parenthesis is taken because an argument text may contain one too. The
  // outcome starts five characters on, past the parenthesis and the four characters of " -> ".
  const std::size_t close = text.rfind(')');
  if (close != std::string::npos && text.compare(close + 1, 4, " -> ") == 0) {
    line.outcome = text.substr(close + 5);
  }
  return line;
}

// True for the prefix followed by digits alone: with "audio", "audio2" passes, while "audio",
// "audio2x" and "null" do not. The size test is needed because all_of accepts an empty range.
bool IsKind(const std::string& name, const char* prefix) {
  const std::string p(prefix);
  return name.size() > p.size() && name.compare(0, p.size(), p) == 0 &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(p.size()), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// The text of an engine String made from a std::string: up to its first NUL.
std::string UpToNul(const std::string& text) { return std::string(text.c_str()); }

// What the test configured on the stand-in for one list kind.
struct ListConfig {
  // Both texts are kept in full, embedded NULs included; ExpectList cuts them when it compares.
  std::vector<std::pair<std::string, std::string>> items;
  // Unset means the list counts its items. Once set it stays in force, even when the items are
  // replaced later.
  std::optional<int> count;
  bool null = false;
  std::string active;
};

// Engine and device-manager operations whose results the host may see.
const char* const kResultOperations[] = {
    "BeginPreview",
    "EndPreview",
    "ExitChannel",
    "SetupLocalView",
    "SetVideoEncoding",
    "SetupRemoteView",
    "SubscribeRemoteVideo",
    "EngineCommandA",
    "EngineCommandB",
    "EngineCommandC",
    "EngineCommandD",
    "EngineCommandE",
    "EngineCommandF",
    "ShareSourceWithRegionA",
    "ShareSourceWithRegionB",
    "EnterChannel",
    "SetActiveRecordingDevice",
    "SetActivePlayoutDevice",
    "SetActiveCamera",
    "GetRecordingDeviceLevel",
    "GetPlayoutDeviceLevel",
    "SetJoinOptionA",
    "SetJoinOptionB",
    "SetJoinOptionC",
    "SetStartupOptionA",
    "SetStartupOptionB",
    "SetStartupOptionC",
    "SetEngineEventListener",
    "QueryDeviceManager",
    "SetLogDirPath",
};

// Which objects an operation needs before it calls anything.
enum class Needs { kEngine, kEngineAndLocalView, kAudio, kVideo };

// Where a Release() of a device manager is allowed.
enum class Context { kCommand, kInit, kDestruction };

class Sequence {
 public:
  Sequence(const std::uint8_t* data, std::size_t size) : in_(data, size) {}

  std::vector<std::string> Run();

  // --- the steps ---------------------------------------------------------------
  void Init();
  // Only inited_ changes: the engine and the device managers stay held in the model, so commands
  // after an Uninit are still expected to reach them. The next Init is then expected to run in
  // full and replace them.
  void Uninit() {
    manager_->Uninit();
    Audit(Context::kCommand);
    ExpectNoCall("Uninit");
    inited_ = false;
  }
  // The exported function, given this manager, is held to the same rules as Uninit: no engine
  // call, and the next Init runs in full.
  void ReleaseInstanceOfManager() {
    ::ReleaseInstance(manager_.get());
    Audit(Context::kCommand);
    ExpectNoCall("ReleaseInstance");
    inited_ = false;
  }
  void CreateAndReleaseShared();
  void SetListener();
  void FireEvent();
  void Configure();
  void Command();

 private:
  // Takes the trace since the last step and checks every line against what the
  // manager holds; updates the held engine when Init's Create hands one out.
  void Audit(Context context);
  // The model's answer to whether an operation should get as far as calling anything. The local
  // view counts only for the operation that asks for it, StartPreview.
  bool Holds(Needs needs) const {
    switch (needs) {
      case Needs::kEngine:
        return !engine_.empty();
      case Needs::kEngineAndLocalView:
        return !engine_.empty() && localView_;
      case Needs::kAudio:
        return !audio_.empty();
      case Needs::kVideo:
        return !video_.empty();
    }
    // Reached only by a value outside the enum; it gives every path a return value.
    return false;
  }
  // Caps the report at eight lines, so one bad step with a long trace cannot flood it. Later
  // problems are dropped.
  void Problem(const std::string& what) {
    if (problems_.size() < 8) {
      problems_.push_back(what);
    }
  }
  // Names just the first offending call. It relies on lines_ being that of the step under test.
  void ExpectNoCall(const char* operation) {
    if (!lines_.empty()) {
      Problem(std::string(operation) + " called the engine library: " + lines_.front().text);
    }
  }
  // An int result: the fixed answer without its objects, else its last call's result.
  void ExpectNumber(const char* operation, Needs needs, int result, int fixed);
  void ExpectVoid(const char* operation, Needs needs);
  void ExpectList(const char* operation, Needs needs, ListKind kind, const std::vector<ListEntry>& result);
  void ExpectText(const char* operation, Needs needs, ListKind kind, const std::string& result);

  // An operation that Configure has not touched is expected to answer 0.
  int ResultOf(const std::string& operation) const {
    const auto found = results_.find(operation);
    return found == results_.end() ? 0 : found->second;
  }
  // The kind is used directly as an index, so its values must stay within 0 to 3, the size of
  // lists_.
  ListConfig& List(ListKind kind) { return lists_[static_cast<std::size_t>(kind)]; }
  std::string HostText() { return in_.Bytes(24); }
  // Either null or a made-up address from 0x1000 upwards. It only stands for a window and is not
  // memory that can be read.
  void* Window() { return in_.Bool() ? nullptr : reinterpret_cast<void*>(std::uintptr_t{0x1000} + in_.Byte()); }

  ByteReader in_;
  std::unique_ptr<RtcManager> manager_ = std::make_unique<RtcManager>();
  // One listener serves the whole run and is owned here, so what it heard can still be read after
  // the manager has been told to use another.
  std::shared_ptr<lumo_test::RecordingListener> host_ = std::make_shared<lumo_test::RecordingListener>();
  // Whether host_ is the listener last set, and so whether it is owed the engine's events.
  bool hostLive_ = false;
  std::vector<std::string> problems_;
  std::vector<TraceLine> lines_;  // the last step's trace

  // What the manager holds, by the stand-in's names ("" for nothing).
  std::string engine_;
  int engineIndex_ = -1;
  std::string audio_;
  std::string video_;
  // Whether the next Init must do nothing. It is set only when an Init ended with an engine.
  bool inited_ = false;
  // Whether the last window given to SetLocalView was non-null.
  bool localView_ = false;
  // Names are added here and to givenBack_ but not removed, so the two sets can be compared when
  // the run ends.
  std::set<std::string> obtained_;   // every device manager Init obtained
  std::set<std::string> givenBack_;  // every device manager given back
  RtcManager* shared_ = nullptr;     // what CreateInstance answered first

  std::map<std::string, int> results_;
  std::array<ListConfig, 4> lists_{};
};

// Walks the trace in order, so each call is judged by what was held at that moment: after a
// Create, calls must name the new engine. The engine is updated here, but audio_ and video_ are
// left to Init.
void Sequence::Audit(Context context) {
  lines_.clear();
  for (const std::string& text : simengine::TakeTrace()) {
    lines_.push_back(Parse(text));
  }
  // Local to one audit on purpose: a list must be obtained and released within the same step. A
  // line naming a list from an earlier step finds nothing here and is a problem.
  std::set<std::string> openLists;
  for (const TraceLine& line : lines_) {
    if (line.misuse) {
      Problem("misuse of an engine object: " + line.text);
      continue;
    }
    if (line.object == "OrvoEngine") {
      if (line.operation == "Create" && context != Context::kInit) {
        Problem("an engine was created outside Init: " + line.text);
      }
      if (line.operation == "Create") {
        // A Create that answers null leaves the manager with no engine, even if it held one
        // before.
        engine_ = line.outcome == "null" ? std::string() : line.outcome;
        engineIndex_ = simengine::EngineCount() - 1;
      }
      // The other static operations, such as SetLogLevel, need no engine and are accepted at any
      // time.
      continue;
    }
    if (IsKind(line.object, "engine")) {
      // If "engine2" is held, a line on "engine1" is reported as a call on an engine not held.
      // With nothing held, any engine line is a problem.
      if (line.object != engine_) {
        Problem(engine_.empty() ? "an engine call without an engine: " + line.text
                                : "a call on an engine not held (" + engine_ + " is): " + line.text);
      }
      // A null answer hands out nothing, so nothing has to be given back for it.
      if (line.operation == "QueryDeviceManager" && line.outcome != "null") {
        obtained_.insert(line.outcome);
      }
      if (line.operation == "GetScreenShareSourceList" && line.outcome != "null") {
        openLists.insert(line.outcome);
      }
      continue;
    }
    if (IsKind(line.object, "audio") || IsKind(line.object, "video")) {
      if (line.operation == "Release") {
        // Device managers may go back during Init or destruction, but not during commands, Uninit
        // or SetListener, which are all audited as commands.
        if (context == Context::kCommand) {
          Problem("a device manager was given back by a command: " + line.text);
        }
        // The insert both records the return and detects a repeat: the first Release of "audio2"
        // is stored and passes, and the second finds it there and fails. A name never obtained
        // stops at the first test and is not recorded.
        if (obtained_.count(line.object) == 0 || !givenBack_.insert(line.object).second) {
          Problem("a device manager was given back twice or never obtained: " + line.text);
        }
        continue;
      }
      // During an Init both fields still name the earlier device managers, because Init assigns
      // the new ones after the audit. A call other than Release on one just obtained is therefore
      // a problem as well.
      if (line.object != audio_ && line.object != video_) {
        Problem("a call on a device manager not held: " + line.text);
      }
      // Matches any operation with "DeviceList" in its name, so one rule covers the different
      // device lists. A null list needs no release.
      if (line.operation.find("DeviceList") != std::string::npos && line.outcome != "null") {
        openLists.insert(line.outcome);
      }
      continue;
    }
    if (IsKind(line.object, "devices") || IsKind(line.object, "sources")) {
      // Release closes the entry, so a second Release or a later read of the same list finds it
      // gone and is reported.
      if (openLists.count(line.object) == 0) {
        Problem("a list object used after its Release() or outside its operation: " + line.text);
      } else if (line.operation == "Release") {
        openLists.erase(line.object);
      }
      continue;
    }
    // Any other object name fails the run, so a new kind of object in the trace needs its own rule
    // above.
    Problem("an unexpected trace line: " + line.text);
  }
  // What is left was obtained in this step and not released by its end.
  for (const std::string& list : openLists) {
    Problem("the list object " + list + " was never released");
  }
}

// Finds the expected number through the trace: the last line names the operation whose configured
// result must come back. If that line is ExitChannel and Configure gave it 7, the answer must be
// 7; if it was not configured, 0. Earlier calls in the step do not affect the answer.
void Sequence::ExpectNumber(const char* operation, Needs needs, int result, int fixed) {
  if (!Holds(needs)) {
    ExpectNoCall(operation);
    if (result != fixed) {
      Problem(std::string(operation) + " without its object answered " + std::to_string(result));
    }
    return;
  }
  // An operation that has its objects must call something, and the lookup below needs a last line.
  if (lines_.empty()) {
    Problem(std::string(operation) + " called nothing");
    return;
  }
  const int expected = ResultOf(lines_.back().operation);
  if (result != expected) {
    Problem(std::string(operation) + " answered " + std::to_string(result) + ", its last call " + lines_.back().text +
            " answered " + std::to_string(expected));
  }
}

// With no result to compare, only the presence or absence of calls can be checked.
void Sequence::ExpectVoid(const char* operation, Needs needs) {
  if (!Holds(needs)) {
    ExpectNoCall(operation);
  } else if (lines_.empty()) {
    Problem(std::string(operation) + " called nothing");
  }
}

// Rebuilds the list the host should see from the model. With two items and a count of 4, the
// expected answer is both items followed by two empty entries; with a count of 1, just the first.
// A null list, or a missing object, gives an empty answer.
void Sequence::ExpectList(const char* operation, Needs needs, ListKind kind, const std::vector<ListEntry>& result) {
  std::vector<ListEntry> expected;
  const ListConfig& config = List(kind);
  if (!Holds(needs)) {
    ExpectNoCall(operation);
  } else if (!config.null) {
    const int count = config.count.value_or(static_cast<int>(config.items.size()));
    // Device lists read while index < count (signed); screen sources take it unsigned.
    const long long items =
        kind == ListKind::kScreenSources ? static_cast<long long>(static_cast<unsigned>(count)) : std::max(count, 0);
    // The index is a long long because an unsigned count can exceed the range of int.
    for (long long i = 0; i < items; ++i) {
      if (static_cast<std::size_t>(i) < config.items.size()) {
        const auto& [first, second] = config.items[static_cast<std::size_t>(i)];
        // Text goes to the host through the engine's strings, so "ab", a NUL and "c" must arrive
        // as "ab".
        expected.emplace_back(UpToNul(first), UpToNul(second));
      } else {
        expected.emplace_back("", "");
      }
    }
  }
  // Order and both texts of every entry count, not just the size.
  if (result != expected) {
    Problem(std::string(operation) + " answered " + std::to_string(result.size()) + " entries, not the " +
            std::to_string(expected.size()) + " the engine listed (or they differ)");
  }
}

// The active device is configured separately from the items and need not be one of them.
void Sequence::ExpectText(const char* operation, Needs needs, ListKind kind, const std::string& result) {
  const std::string expected = Holds(needs) ? UpToNul(List(kind).active) : std::string();
  if (!Holds(needs)) {
    ExpectNoCall(operation);
  }
  if (result != expected) {
    Problem(std::string(operation) + " answered " + lumo_test::Quoted(result) + ", not " + lumo_test::Quoted(expected));
  }
}

// Checks a full Init or a repeated one, depending on the model. The steps below rely on Audit
// having updated engine_ and givenBack_ first.
void Sequence::Init() {
  const std::string folder = HostText();
  const int level = in_.Int();
  const bool wasInited = inited_;
  const std::string oldAudio = audio_;
  const std::string oldVideo = video_;
  manager_->Init(folder, level);
  Audit(Context::kInit);
  // An Init that follows a successful one, with no Uninit or ReleaseInstance between, must make no
  // call at all and leave the model as it is.
  if (wasInited) {
    ExpectNoCall("a second Init");
    return;
  }
  // Indexed by the host level clamped to 0 to 4: -7, 0 and 1 give 3, 2 gives 4, 3 gives 5, and 4
  // or 9 gives 6.
  constexpr int kEngineLevels[] = {3, 3, 4, 5, 6};
  const std::string levelLine =
      "OrvoEngine::SetLogLevel(" + std::to_string(kEngineLevels[std::clamp(level, 0, 4)]) + ")";
  // The log level must be the second line of the trace, and at least one more call must follow.
  // This is required whether or not an engine was created.
  if (lines_.size() < 3 || lines_[1].text != levelLine) {
    Problem("Init with host level " + std::to_string(level) + " did not set " + levelLine);
  }
  // What this Init obtained; the earlier device managers must have gone back.
  std::string newAudio;
  std::string newVideo;
  for (const TraceLine& line : lines_) {
    // The kind is read from the name handed out, not from the arguments of the call. A null answer
    // leaves that side empty, so its commands are then expected to give their fixed answers.
    if (line.operation == "QueryDeviceManager" && line.outcome != "null") {
      (IsKind(line.outcome, "audio") ? newAudio : newVideo) = line.outcome;
    }
  }
  // Required even when this Init ended without an engine.
  for (const std::string& old : {oldAudio, oldVideo}) {
    if (!old.empty() && givenBack_.count(old) == 0) {
      Problem("Init replaced " + old + " without giving it back");
    }
  }
  // Assigned only after the audit, which needed the earlier names to judge the calls made on them.
  audio_ = newAudio;
  video_ = newVideo;
  // Without an engine the manager keeps nothing, and a later Init tries again.
  inited_ = !engine_.empty();
  if (engine_.empty() && (!newAudio.empty() || !newVideo.empty())) {
    Problem("Init obtained device managers without an engine");
  }
}

// Exercises the shared manager, which is separate from manager_ and is not initialised by these
// steps. Neither releasing it nor releasing null may reach the engine library.
void Sequence::CreateAndReleaseShared() {
  RtcManager* shared = ::CreateInstance();
  // The first non-null answer is remembered, and every later one must be the same pointer,
  // including after a release.
  if (shared == nullptr || (shared_ != nullptr && shared != shared_)) {
    Problem("CreateInstance answered another manager");
  }
  shared_ = shared;
  ::ReleaseInstance(in_.Bool() ? nullptr : shared);
  Audit(Context::kCommand);
  ExpectNoCall("CreateInstance or ReleaseInstance of a manager never initialised");
}

void Sequence::SetListener() {
  switch (in_.Choice(3)) {
    case 0:
      manager_->SetListener(host_);
      hostLive_ = true;
      break;
    case 1:
      manager_->SetListener(nullptr);
      hostLive_ = false;
      break;
    default: {
      // The only owner kept here ends with this block, before any event can be fired. Later events
      // must neither reach host_ nor fail because their listener may be gone.
      auto dropped = std::make_shared<lumo_test::RecordingListener>();
      manager_->SetListener(dropped);
      hostLive_ = false;
      break;
    }
  }
  Audit(Context::kCommand);
  ExpectNoCall("SetListener");
}

void Sequence::FireEvent() {
  // Read before the engine test, so the step uses the same input either way.
  const int value = in_.Int();
  if (engine_.empty()) {
    return;
  }
  OrvoRTCSdk::OrvoEngineEventListener* registered = simengine::ListenerOf(engineIndex_);
  // The manager is converted to the listener type before comparing, since a base class part can
  // have a different address from the whole object.
  if (registered != static_cast<OrvoRTCSdk::OrvoEngineEventListener*>(manager_.get())) {
    Problem("the engine held does not have the manager's engine side as its listener");
    return;
  }
  registered->OnValueEvent(value);
  std::vector<std::string> expected;
  if (hostLive_) {
    expected.push_back(lumo_test::Line("OnValueEvent", {lumo_test::Number(value)}));
  }
  // Read straight after the event, so the host must have heard it by the time OnValueEvent
  // returns. With no live listener, host_ must have heard nothing.
  const std::vector<std::string> heard = host_->TakeCalls();
  if (heard != expected) {
    // Describe ends its text with a space, which is why the next words follow without one.
    Problem("an engine event: the host was owed " + Describe(expected) + "but heard " + Describe(heard));
  }
  Audit(Context::kCommand);
  ExpectNoCall("an engine event");
}

void Sequence::Configure() {
  const auto kind = static_cast<ListKind>(in_.Choice(4));
  switch (in_.Choice(7)) {
    case 0:
      simengine::SetNullCreate(in_.Bool());
      break;
    case 1:
      simengine::SetNullDeviceManager(static_cast<int>(in_.Choice(2)), in_.Bool());
      break;
    case 2: {
      const bool null = in_.Bool();
      simengine::SetNullList(kind, null);
      List(kind).null = null;
      break;
    }
    case 3: {
      // At most four items, while counts can go up to 8, so reads past the end of the items do
      // occur.
      std::vector<std::pair<std::string, std::string>> items(in_.Choice(5));
      for (auto& [first, second] : items) {
        first = HostText();
        second = HostText();
      }
      // Copied before the next line moves the items away. A count set earlier is not cleared.
      List(kind).items = items;
      simengine::SetList(kind, std::move(items));
      break;
    }
    case 4: {
      // Counts beyond the items give empty texts; screen sources take the count
      // unsigned, so theirs stays small and positive.
      const int count =
          kind == ListKind::kScreenSources ? static_cast<int>(in_.Choice(9)) : static_cast<int>(in_.Choice(13)) - 4;
      // Device lists get -4 to 8 and screen sources 0 to 8, so negative, short and excessive
      // counts are tried where they are allowed.
      simengine::SetListCount(kind, count);
      List(kind).count = count;
      break;
    }
    case 5: {
      std::string text = HostText();
      List(kind).active = text;
      simengine::SetActiveDevice(kind, std::move(text));
      break;
    }
    default: {
      // The names must match the trace's operation names, because ExpectNumber looks results up by
      // those.
      const std::string operation = kResultOperations[in_.Choice(std::size(kResultOperations))];
      const int result = in_.Int();
      simengine::SetResult(operation, result);
      results_[operation] = result;
      break;
    }
  }
}

// Every host command, the view setters included.
void Sequence::Command() {
  RtcManager& m = *manager_;
  switch (in_.Choice(35)) {
    case 0: {
      // No engine call is expected here even when an engine is held.
      const int profile = in_.Int();
      m.SetVideoProfile(profile);
      Audit(Context::kCommand);
      ExpectNoCall("SetVideoProfile");
      break;
    }
    case 1: {
      // With an engine but no local view the answer must still be -1, with nothing called.
      const int result = m.StartPreview();
      Audit(Context::kCommand);
      ExpectNumber("StartPreview", Needs::kEngineAndLocalView, result, -1);
      break;
    }
    case 2: {
      const int result = m.StopPreview();
      Audit(Context::kCommand);
      ExpectNumber("StopPreview", Needs::kEngine, result, -1);
      break;
    }
    case 3: {
      tessaro::lumo::JoinInfo info;
      info.textA = HostText();
      info.textB = HostText();
      info.textC = HostText();
      info.textD = HostText();
      info.textE = HostText();
      // Going through unsigned types avoids sign extension and shifting a negative number. An
      // input of -1 gives 4294967295 unshifted, or -4294967296 when shifted by 32, so both halves
      // of the number are tried.
      info.number = static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(in_.Int()))
                                              << (in_.Choice(2) * 32));
      info.listItem = HostText();
      // Only the trace is judged. Without an engine the log level must be the sole line; with one,
      // the calls after it are left to Audit's ownership rules.
      m.JoinChannel(info);
      Audit(Context::kCommand);
      // The join sets the engine's log level first, engine or not.
      if (lines_.empty() || lines_.front().text != "OrvoEngine::SetLogLevel(3)") {
        Problem("JoinChannel did not start with OrvoEngine::SetLogLevel(3)");
      } else if (engine_.empty() && lines_.size() != 1) {
        Problem("JoinChannel without an engine called " + lines_[1].text);
      }
      break;
    }
    case 4: {
      const int result = m.LeaveChannel();
      Audit(Context::kCommand);
      ExpectNumber("LeaveChannel", Needs::kEngine, result, -1);
      break;
    }
    case 5: {
      const int result = m.ShowRemoteVideo(HostText());
      Audit(Context::kCommand);
      ExpectNumber("ShowRemoteVideo", Needs::kEngine, result, -1);
      break;
    }
    case 6: {
      m.HideRemoteVideo(HostText());
      Audit(Context::kCommand);
      ExpectVoid("HideRemoteVideo", Needs::kEngine);
      break;
    }
    case 7: {
      const int result = m.ShowRemoteScreen(HostText());
      Audit(Context::kCommand);
      ExpectNumber("ShowRemoteScreen", Needs::kEngine, result, -1);
      break;
    }
    case 8: {
      const int result = m.HideRemoteScreen(HostText());
      Audit(Context::kCommand);
      ExpectNumber("HideRemoteScreen", Needs::kEngine, result, -1);
      break;
    }
    case 9: {
      const auto result = m.GetRecordingDevices();
      Audit(Context::kCommand);
      ExpectList("GetRecordingDevices", Needs::kAudio, ListKind::kRecording, result);
      break;
    }
    case 10: {
      const auto result = m.GetCurrentRecordingDevice();
      Audit(Context::kCommand);
      ExpectText("GetCurrentRecordingDevice", Needs::kAudio, ListKind::kRecording, result);
      break;
    }
    case 11: {
      const int result = m.SetCurrentRecordingDevice(HostText());
      Audit(Context::kCommand);
      ExpectNumber("SetCurrentRecordingDevice", Needs::kAudio, result, -1);
      break;
    }
    case 12: {
      m.SetRecordingLevel(in_.Int());
      Audit(Context::kCommand);
      ExpectVoid("SetRecordingLevel", Needs::kAudio);
      break;
    }
    case 13: {
      // The two level getters have 0 as their fixed answer, not -1.
      const int result = m.GetRecordingLevel();
      Audit(Context::kCommand);
      ExpectNumber("GetRecordingLevel", Needs::kAudio, result, 0);
      break;
    }
    case 14: {
      const auto result = m.GetPlayoutDevices();
      Audit(Context::kCommand);
      ExpectList("GetPlayoutDevices", Needs::kAudio, ListKind::kPlayout, result);
      break;
    }
    case 15: {
      const auto result = m.GetCurrentPlayoutDevice();
      Audit(Context::kCommand);
      ExpectText("GetCurrentPlayoutDevice", Needs::kAudio, ListKind::kPlayout, result);
      break;
    }
    case 16: {
      const int result = m.SetCurrentPlayoutDevice(HostText());
      Audit(Context::kCommand);
      ExpectNumber("SetCurrentPlayoutDevice", Needs::kAudio, result, -1);
      break;
    }
    case 17: {
      m.SetPlayoutLevel(in_.Int());
      Audit(Context::kCommand);
      ExpectVoid("SetPlayoutLevel", Needs::kAudio);
      break;
    }
    case 18: {
      const int result = m.GetPlayoutLevel();
      Audit(Context::kCommand);
      ExpectNumber("GetPlayoutLevel", Needs::kAudio, result, 0);
      break;
    }
    case 19: {
      const auto result = m.GetCameraDevices();
      Audit(Context::kCommand);
      ExpectList("GetCameraDevices", Needs::kVideo, ListKind::kCamera, result);
      break;
    }
    case 20: {
      const auto result = m.GetCurrentCamera();
      Audit(Context::kCommand);
      ExpectText("GetCurrentCamera", Needs::kVideo, ListKind::kCamera, result);
      break;
    }
    case 21: {
      const int result = m.SetCurrentCamera(HostText());
      Audit(Context::kCommand);
      ExpectNumber("SetCurrentCamera", Needs::kVideo, result, -1);
      break;
    }
    case 22: {
      // Read in its own statement because C++ does not fix the order in which arguments are
      // evaluated. Two reads in one call could make the same input replay differently with another
      // compiler.
      const int a = in_.Int();
      const int result = m.ForwardEngineCommandA(a, in_.Int());
      Audit(Context::kCommand);
      ExpectNumber("ForwardEngineCommandA", Needs::kEngine, result, -1);
      break;
    }
    case 23: {
      const int a = in_.Int();
      const int result = m.ForwardEngineCommandB(a, in_.Int());
      Audit(Context::kCommand);
      ExpectNumber("ForwardEngineCommandB", Needs::kEngine, result, -1);
      break;
    }
    case 24: {
      const int result = m.ForwardEngineCommandC(in_.Int());
      Audit(Context::kCommand);
      ExpectNumber("ForwardEngineCommandC", Needs::kEngine, result, -1);
      break;
    }
    case 25: {
      // This list comes from the engine itself, so it needs no device manager, unlike the device
      // lists.
      const auto result = m.GetScreenShareSources(in_.Int());
      Audit(Context::kCommand);
      ExpectList("GetScreenShareSources", Needs::kEngine, ListKind::kScreenSources, result);
      break;
    }
    case 26:
    // Two numbers share this body, and a flag from the input then picks between the two
    // operations.
    case 27: {
      tessaro::lumo::ShareRegion region;
      region.flag = in_.Bool();
      region.value1 = in_.Int();
      region.value2 = in_.Int();
      region.value3 = in_.Int();
      region.value4 = in_.Int();
      const int source = in_.Int();
      const bool a = in_.Bool();
      const int result = a ? m.ShareScreenSourceA(source, region) : m.ShareScreenSourceB(source, region);
      Audit(Context::kCommand);
      ExpectNumber(a ? "ShareScreenSourceA" : "ShareScreenSourceB", Needs::kEngine, result, -1);
      break;
    }
    case 28: {
      const int result = m.ForwardEngineCommandD();
      Audit(Context::kCommand);
      ExpectNumber("ForwardEngineCommandD", Needs::kEngine, result, -1);
      break;
    }
    case 29: {
      const int result = m.ForwardEngineCommandE(in_.Int());
      Audit(Context::kCommand);
      ExpectNumber("ForwardEngineCommandE", Needs::kEngine, result, -1);
      break;
    }
    case 30: {
      const int a = in_.Int();
      const int b = in_.Int();
      const int result = m.ForwardEngineCommandF(a, b, in_.Int());
      Audit(Context::kCommand);
      ExpectNumber("ForwardEngineCommandF", Needs::kEngine, result, -1);
      break;
    }
    case 31: {
      void* const window = Window();
      m.SetLocalView(window);
      // A null window takes the view away, after which StartPreview is expected to answer -1
      // again.
      localView_ = window != nullptr;
      Audit(Context::kCommand);
      ExpectNoCall("SetLocalView");
      break;
    }
    case 32: {
      // Read before the window, in its own statement, to keep the order of input fixed.
      const std::string user = HostText();
      m.SetRemoteView(user, Window());
      Audit(Context::kCommand);
      ExpectNoCall("SetRemoteView");
      break;
    }
    // Takes both remaining numbers, 33 and 34.
    default: {
      m.SetScreenView(Window());
      Audit(Context::kCommand);
      ExpectNoCall("SetScreenView");
      break;
    }
  }
}

// Stops at the first step with a problem, since the model may no longer match the manager after
// it. The limit of 256 steps bounds the time spent on a long input.
std::vector<std::string> Sequence::Run() {
  for (int step = 0; step < 256 && !in_.Empty() && problems_.empty(); ++step) {
    switch (in_.Choice(10)) {
      case 0:
        Init();
        break;
      case 1:
        Uninit();
        break;
      case 2:
        ReleaseInstanceOfManager();
        break;
      case 3:
        CreateAndReleaseShared();
        break;
      case 4:
        SetListener();
        break;
      case 5:
        FireEvent();
        break;
      case 6:
        Configure();
        break;
      // Numbers 7 to 9 all land here, so commands come up more often than any other step.
      default:
        Command();
        break;
    }
  }

  // Destruction: the registration is withdrawn, then every held device manager goes back.
  const int heldIndex = engineIndex_;
  // The engine still counts as held after an Uninit, so the withdrawal of the listener is checked
  // in that case too.
  const bool heldEngine = !engine_.empty();
  // Destroyed before the audit, so the trace includes the calls its destructor makes.
  manager_.reset();
  Audit(Context::kDestruction);
  if (heldEngine && simengine::ListenerOf(heldIndex) != nullptr) {
    Problem("the destroyed manager is still the held engine's listener");
  }
  // Covers the whole run, including device managers that an Init replaced long before the end.
  for (const std::string& name : obtained_) {
    if (givenBack_.count(name) == 0) {
      Problem("the device manager " + name + " was never given back");
    }
  }
  return problems_;
}

}  // namespace

std::vector<std::string> CheckHostSequence(const std::uint8_t* data, std::size_t size) {
  simengine::Reset();
  Sequence sequence(data, size);
  std::vector<std::string> problems = sequence.Run();
  simengine::Reset();
  return problems;
}

}  // namespace lumo_fuzz
