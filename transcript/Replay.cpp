#include "transcript/Replay.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "transcript/TranscriptFormat.h"

namespace transcript {
namespace {

using transcript::Line;
using Listener = OrvoRTCSdk::OrvoEngineEventListener;

// How long a call waits for the events recorded before it, and how far ahead a
// call that differs is looked for among the recorded calls.
constexpr auto kEventWait = std::chrono::seconds(10);
constexpr std::size_t kLookAhead = 16;

// Whether this thread is a replay thread, whose calls come from a listener.
thread_local bool theDelivering = false;

struct Entry {
  Line line;
  bool event = false;
  std::string engine;  // an event's engine: listener3 -> engine3
  EventFire fire;
  RecordedAnswer answer;
};

// The call as compared: object.operation(arguments), a listener's address as
// <listener> since it differs from run to run.
std::string Comparable(std::string_view object, std::string_view operation, std::string_view arguments, bool isStatic) {
  std::string args(arguments);
  if (operation == "SetEngineEventListener" && args != "null" && args != "0x0") {
    args = "<listener>";
  }
  return std::string(object) + (isStatic ? "::" : ".") + std::string(operation) + "(" + args + ")";
}

std::string Comparable(const Line& line) {
  return Comparable(line.object, line.operation, line.arguments, line.isStatic);
}

// The answer recorded after " -> " and " = ", or the reason it cannot be read.
std::optional<std::string> ReadAnswer(const Line& line, RecordedAnswer& answer) {
  answer.outcome = line.outcome;
  if (!line.answer) {
    return std::nullopt;
  }
  auto values = transcript::ParseValues(*line.answer);
  if (auto* error = std::get_if<std::string>(&values)) {
    return "bad answer: " + *error;
  }
  const auto& list = std::get<transcript::ValueList>(values);
  using Kind = transcript::Value::Kind;
  if (list.size() != 1) {
    return std::string("bad answer: expected one value");
  }
  const transcript::Value& value = list.front();
  if (value.kind == Kind::kInt) {
    answer.integer = value.integer;
  } else if (value.kind == Kind::kText) {
    answer.text = value.text;
  } else if (value.kind == Kind::kRecord && value.fields.size() == 2 && value.fields[0].value.kind == Kind::kText &&
             value.fields[1].value.kind == Kind::kText) {
    answer.item.emplace(value.fields[0].value.text, value.fields[1].value.text);
  } else {
    return std::string("bad answer: expected an integer, a text or {\"first\", \"second\"}");
  }
  return std::nullopt;
}

class Session {
 public:
  // Reads the transcript; the first bad line, or nothing.
  std::optional<std::string> Load(std::string_view text) {
    auto parsed = transcript::ParseTranscript(text);
    if (auto* error = std::get_if<std::string>(&parsed)) {
      return *error;
    }
    auto& read = std::get<transcript::Transcript>(parsed);
    clearTexts_ = read.clearTexts;
    std::map<std::string, bool> created;
    for (Line& line : read.lines) {
      const std::string at = "line " + std::to_string(line.number) + ": ";
      if (line.note) {
        return at + "the tap noted '" + line.call + "': the transcript is incomplete";
      }
      if (line.isStatic && line.object == "OrvoEngineEventListener") {
        continue;  // what the listener base ran: a consequence of events, not a call to answer
      }
      Entry entry;
      if (line.object.starts_with("listener")) {
        entry.event = true;
        entry.engine = "engine" + line.object.substr(8);
        if (!created.contains(entry.engine)) {
          return at + "event on " + line.object + ", but " + entry.engine + " was never created: " + line.call;
        }
        auto made = MakeEvent(line.operation, line.arguments);
        if (auto* error = std::get_if<std::string>(&made)) {
          return at + *error + ": " + line.call;
        }
        entry.fire = std::move(std::get<EventFire>(made));
      } else if (auto error = ReadAnswer(line, entry.answer)) {
        return at + *error + ": " + line.call;
      }
      if (line.isStatic && line.operation == "Create" && !line.outcome.empty() && line.outcome != "null") {
        created[line.outcome] = true;
      }
      entry.line = std::move(line);
      entries_.push_back(std::move(entry));
    }
    // Lines are written when a call returns but stamped when it began: in the
    // order of their stamps, an event the call caused comes after the call.
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
      return a.line.micros != b.line.micros ? a.line.micros < b.line.micros : !a.event && b.event;
    });
    std::map<int, std::vector<std::size_t>> eventsByThread;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].event) {
        eventsByThread[entries_[i].line.thread].push_back(i);
      }
    }
    for (auto& [thread, indices] : eventsByThread) {
      threads_.emplace_back([this, indices = std::move(indices)] { Fire(indices); });
    }
    return std::nullopt;
  }

  bool clearTexts() const { return clearTexts_; }

  // A replay that stopped at a bad line: the report names it, every call is
  // answered with nothing.
  void Failed(std::string error) {
    std::lock_guard lock(mutex_);
    failed_ = true;
    DifferLocked(std::move(error));
  }

  RecordedAnswer Call(const std::string& call) {
    std::unique_lock lock(mutex_);
    if (failed_) {
      return {};
    }
    WaitForEventsLocked(lock);
    const std::optional<std::size_t> next = NextCallLocked();
    if (!next) {
      DifferLocked("after the transcript's end, the library called " + call);
      return {};
    }
    const Line& recorded = entries_[*next].line;
    if (Comparable(recorded) == call) {
      return TakeLocked(*next);
    }
    for (std::size_t i = *next + 1, calls = 0; i < entries_.size() && calls < kLookAhead; ++i) {
      if (entries_[i].event) {
        continue;
      }
      ++calls;
      if (Comparable(entries_[i].line) == call) {
        for (std::size_t skipped = *next; skipped < i; ++skipped) {
          DifferLocked(At(entries_[skipped].line) + "recorded " + entries_[skipped].line.call +
                       (entries_[skipped].event ? ", not fired: its place was skipped" : ", never called"));
        }
        return TakeLocked(i);
      }
    }
    const std::string op = call.substr(0, call.find('('));
    if (Comparable(recorded).starts_with(op + "(")) {
      DifferLocked(At(recorded) + "recorded " + recorded.call + ", the library called " + call);
      return TakeLocked(*next);
    }
    DifferLocked(At(recorded) + "recorded " + recorded.call + ", the library called " + call + " instead");
    return {};
  }

  void SetListener(const std::string& engine, Listener* listener) {
    std::lock_guard lock(mutex_);
    listeners_[engine] = listener;
  }

  void Drain() {
    std::unique_lock lock(mutex_);
    WaitForEventsLocked(lock);
  }

  std::vector<std::string> Finish() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    moved_.notify_all();
    for (std::thread& thread : threads_) {
      thread.join();
    }
    threads_.clear();
    std::lock_guard lock(mutex_);
    if (next_ < entries_.size()) {
      const Line& line = entries_[next_].line;
      DifferLocked(At(line) + "recorded " + line.call + ", never reached (" + std::to_string(entries_.size() - next_) +
                   " recorded lines left)");
    }
    report_.push_back("replay: " + std::to_string(differences_) + " differences");
    return report_;
  }

 private:
  static std::string At(const Line& line) { return "line " + std::to_string(line.number) + ": "; }

  void DifferLocked(std::string what) {
    ++differences_;
    report_.push_back(std::move(what));
  }

  std::optional<std::size_t> NextCallLocked() const {
    for (std::size_t i = next_; i < entries_.size(); ++i) {
      if (!entries_[i].event) {
        return i;
      }
    }
    return std::nullopt;
  }

  RecordedAnswer TakeLocked(std::size_t index) {
    next_ = index + 1;
    moved_.notify_all();
    return entries_[index].answer;
  }

  // Waits until the next entry is a call, every event before it has been
  // delivered, or none is left. A call from the listener an event is being
  // delivered to does not wait for that event.
  void WaitForEventsLocked(std::unique_lock<std::mutex>& lock) {
    const bool reached = moved_.wait_for(lock, kEventWait, [this] {
      return stopping_ || ((next_ >= entries_.size() || !entries_[next_].event) && (!delivering_ || theDelivering));
    });
    if (!reached) {
      DifferLocked(At(entries_[next_ < entries_.size() ? next_ : next_ - 1].line) +
                   "the replay waited in vain for the events before the call to be delivered");
      while (next_ < entries_.size() && entries_[next_].event) {
        ++next_;
      }
      moved_.notify_all();
    }
  }

  // One replay thread: delivers its events, each once every line before it was
  // reached and no other event is being delivered, so that the listener sees
  // the events in the recorded order.
  void Fire(const std::vector<std::size_t>& indices) {
    theDelivering = true;
    for (const std::size_t index : indices) {
      Listener* listener = nullptr;
      {
        std::unique_lock lock(mutex_);
        moved_.wait(lock, [&] { return stopping_ || (next_ >= index && !delivering_); });
        if (stopping_) {
          return;
        }
        if (next_ > index) {
          continue;  // its place was skipped; reported then
        }
        next_ = index + 1;
        const auto found = listeners_.find(entries_[index].engine);
        listener = found == listeners_.end() ? nullptr : found->second;
        if (listener == nullptr) {
          DifferLocked(At(entries_[index].line) + "recorded " + entries_[index].line.call + ", but " +
                       entries_[index].engine + " has no listener registered");
        }
        delivering_ = listener != nullptr;
      }
      if (listener != nullptr) {
        entries_[index].fire(*listener);
        std::lock_guard lock(mutex_);
        delivering_ = false;
      }
      moved_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable moved_;
  std::vector<Entry> entries_;  // fixed after Load
  bool clearTexts_ = false;
  std::size_t next_ = 0;
  std::map<std::string, Listener*> listeners_;
  std::vector<std::string> report_;
  int differences_ = 0;
  bool stopping_ = false;
  bool failed_ = false;
  bool delivering_ = false;  // an event's listener runs
  std::vector<std::thread> threads_;
};

std::mutex theSessionMutex;  // guards theSession's replacement, not its use
std::unique_ptr<Session> theSession;
std::atomic<Session*> theActive{nullptr};
std::once_flag theEnvironmentCheck;
bool theReplayFromEnvironment = false;

// Writes the report of a replay started from the environment at process exit:
// into the file ORVO_SIM_REPLAY_REPORT names, whose reader prints it, or onto the
// error stream where there is no such file. Either way each line appears once.
struct EnvironmentReplayEnd {
  ~EnvironmentReplayEnd() {
    if (!theReplayFromEnvironment || theActive.load() == nullptr) {
      return;
    }
    const std::vector<std::string> report = FinishReplayReport();
    const char* path = std::getenv("ORVO_SIM_REPLAY_REPORT");
    std::ofstream file;
    if (path != nullptr && *path != '\0') {
      file.open(path);
    }
    for (const std::string& line : report) {
      if (file) {
        file << line << '\n';
      } else {
        std::cerr << "simengine replay: " << line << '\n';
      }
    }
  }
} theEnvironmentReplayEnd;

void StartFromEnvironment() {
  const char* path = std::getenv("ORVO_SIM_REPLAY");
  if (path == nullptr || *path == '\0') {
    return;
  }
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  std::optional<std::string> error =
      file ? StartReplayText(text.str()) : std::optional<std::string>("cannot read " + std::string(path));
  theReplayFromEnvironment = true;
  if (error) {
    // The replay stops here: the report names the bad line, no call is answered from it.
    std::lock_guard lock(theSessionMutex);
    theSession = std::make_unique<Session>();
    theSession->Failed(std::string(path) + ": " + *error);
    theActive.store(theSession.get());
  }
}

Session* Active() {
  std::call_once(theEnvironmentCheck, StartFromEnvironment);
  return theActive.load();
}

}  // namespace

bool Replaying() { return Active() != nullptr; }

bool ReplayClearTexts() {
  Session* session = Active();
  return session != nullptr && session->clearTexts();
}

std::optional<RecordedAnswer> Replayed(std::string_view object, std::string_view operation, std::string_view arguments,
                                       bool isStatic) {
  Session* session = Active();
  if (session == nullptr) {
    return std::nullopt;
  }
  return session->Call(Comparable(object, operation, arguments, isStatic));
}

void ReplayListener(const std::string& engine, Listener* listener) {
  if (Session* session = Active()) {
    session->SetListener(engine, listener);
  }
}

void ReplayDrain() {
  if (Session* session = Active()) {
    session->Drain();
  }
}

std::optional<std::string> StartReplayText(std::string_view text) {
  auto session = std::make_unique<Session>();
  if (auto error = session->Load(text)) {
    return error;
  }
  std::lock_guard lock(theSessionMutex);
  if (theActive.load() != nullptr) {
    return std::string("a replay is already running");
  }
  theSession = std::move(session);
  theActive.store(theSession.get());
  return std::nullopt;
}

std::vector<std::string> FinishReplayReport() {
  std::lock_guard lock(theSessionMutex);
  if (theSession == nullptr) {
    return {"replay: none running"};
  }
  theActive.store(nullptr);
  std::vector<std::string> report = theSession->Finish();
  theSession.reset();
  return report;
}

}  // namespace transcript
