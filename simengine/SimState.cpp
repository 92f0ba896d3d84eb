/*
 * Records what callers do to the handed-out objects and picks the answers they get. An operation
 * goes through SimObject::Call, which under the state lock appends the trace line, then takes the
 * replayed answer if there is one, otherwise the configured result. RecordRelease marks the
 * object, after which further calls add a "!! " line.
 */
#include "simengine/SimState.h"
#include "transcript/Replay.h"

namespace simengine::detail {

using transcript::Replayed;

State& TheState() {
  // Deliberately never destroyed: see the header.
  static State* const state = new State;
  return *state;
}

int State::ResultOf(std::string_view operation) const {
  const auto found = results.find(operation);
  // An operation with no configured result answers 0.
  return found == results.end() ? 0 : found->second;
}

// Clearing engines and sessions drops only plain pointers; the objects live on in the registry, so
// callers' old pointers stay valid while the object counters start again.
void State::ForgetLocked() {
  trace.clear();
  listenerBase.clear();
  results.clear();
  lists = {};
  nullCreate = false;
  nullDeviceManager = {};
  behaviour = false;
  recordingLevel = 0;
  playoutLevel = 0;
  sessions.clear();
  engines.clear();
  audioManagers = 0;
  videoManagers = 0;
  deviceLists = 0;
  sourceLists = 0;
}

void SimObject::RecordLocked(State& state, std::string_view operation, std::string_view arguments,
                             std::string_view outcome) {
  std::string call = name_ + "." + std::string(operation) + "(" + std::string(arguments) + ")";
  state.trace.push_back(call + std::string(outcome));
  if (released_) {
    state.trace.push_back("!! " + call + " after Release()");
  }
}

int SimObject::Call(std::string_view operation, std::string_view arguments) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  RecordLocked(state, operation, arguments);
  if (const auto replayed = Replayed(name_, operation, arguments)) {
    return replayed->Int();
  }
  return state.ResultOf(operation);
}

void SimObject::RecordRelease() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  const std::string call = name_ + ".Release()";
  state.trace.push_back(call);
  Replayed(name_, "Release", "");
  if (released_) {
    state.trace.push_back("!! " + call + " twice");
  }
  released_ = true;
}

std::string Outcome(const SimObject* object) { return " -> " + (object ? object->name() : std::string("null")); }

}  // namespace simengine::detail
