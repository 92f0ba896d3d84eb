// The stand-in's one state: trace, configuration, counters and every object it
// handed out. Allocated once and never destroyed, so the objects stay valid memory
// for callers whose destructors run at process exit.
//
// THREADS. `mutex` guards everything here; the objects' operations take it for
// the whole call. It is never held while a listener is called.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "simengine/EngineThread.h"
#include "simengine/SimControl.h"

namespace simengine::detail {

using ListItems = std::vector<std::pair<std::string, std::string>>;

// What a list of one kind holds when handed out, and the kind's active device.
struct ListConfig {
  ListItems items;
  std::optional<int> count;  // GetCount's answer in place of the number of items
  bool null = false;         // the getter answers null
  std::string active;
};

// What a small engine remembers of one engine's channel while behaving.
struct ChannelSession {
  std::optional<std::string> channel;  // the last EnterChannel's text, until ExitChannel
  bool sharing = false;                // a screen source is being published
};

struct State;

// Base of every object handed out. Named at creation; the name stays when the
// counters are reset.
class SimObject {
 public:
  explicit SimObject(std::string name) : name_(std::move(name)) {}
  SimObject(const SimObject&) = delete;
  SimObject& operator=(const SimObject&) = delete;
  virtual ~SimObject() = default;

  const std::string& name() const { return name_; }

  // Appends "<name>.<operation>(<arguments>)<outcome>", and a "!! " line after it
  // when the object was already given back. The caller holds the state lock.
  void RecordLocked(State& state, std::string_view operation, std::string_view arguments,
                    std::string_view outcome = {});
  // Records the call and answers the operation's configured result.
  int Call(std::string_view operation, std::string_view arguments);
  // Records Release(); a second one adds a "!! " line.
  void RecordRelease();

 private:
  const std::string name_;
  bool released_ = false;  // guarded by the state lock
};

class EngineImpl;

struct State {
  std::mutex mutex;
  std::vector<std::string> trace;
  // What the listener base ran (simengine/ListenerBase.h), apart from the trace.
  std::vector<std::string> listenerBase;
  std::map<std::string, int, std::less<>> results;
  std::string hangs;  // the operation that never returns (SetHang), or none
  std::array<ListConfig, 4> lists;
  bool nullCreate = false;
  std::array<bool, 2> nullDeviceManager{};
  bool behaviour = false;
  // With behaviour on: the stored recording and playout levels, and each engine's channel.
  int recordingLevel = 0;
  int playoutLevel = 0;
  std::map<const EngineImpl*, ChannelSession> sessions;

  // Created since the last Reset, in order; the counters name new objects.
  std::vector<EngineImpl*> engines;
  int audioManagers = 0;
  int videoManagers = 0;
  int deviceLists = 0;
  int sourceLists = 0;

  // Every object ever handed out; never cleared.
  std::vector<std::unique_ptr<SimObject>> registry;
  EngineThread engineThread;

  int ResultOf(std::string_view operation) const;
  ListConfig& List(ListKind kind) { return lists[static_cast<std::size_t>(kind)]; }
  // Forgets trace, configuration and counters; the registry stays.
  void ForgetLocked();
  // Installs the plausible lists, active devices and levels of the behaviour.
  void ApplyPlausibleContentsLocked();
  // Whether `id` is the first text of an item of the kind's list.
  bool IsListedLocked(ListKind kind, const char* id) const;

  // Creates an object of type T named prefix + number and keeps it for good.
  template <typename T, typename... Args>
  T* Adopt(const char* prefix, int number, Args&&... args) {
    auto object = std::make_unique<T>(prefix + std::to_string(number), std::forward<Args>(args)...);
    T* raw = object.get();
    registry.push_back(std::move(object));
    return raw;
  }
};

// The state, created on first use.
State& TheState();

// The trace text of a handed-out object: " -> name", or " -> null".
std::string Outcome(const SimObject* object);

}  // namespace simengine::detail
