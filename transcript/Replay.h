// Replay: the stand-in answering a host from a transcript (transcript/TranscriptFormat.h).
//
// Each engine call the library makes is matched against the transcript's next
// recorded call and answered with the recorded answer (return value, created or
// null object, list count and items, active-device text). Each recorded event is
// fired once every line before it has been reached, from one replay thread per
// engine thread of the transcript, to the listener registered on that engine. A
// call that differs from the recorded one is reported with its line; a recorded
// call never made is reported when the replay finishes.
//
// THREADS. One mutex guards the cursor, the listeners and the report; a call waits
// on it only until the events recorded before it have been fired (started), never
// while a listener runs. Calls arrive with the stand-in's state lock held; the
// replay threads never take that lock.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/OrvoEngineEventListener.h"

namespace transcript {

// What the transcript recorded for one call.
struct RecordedAnswer {
  std::string outcome;                                      // the object created ("engine1", "null") or a count
  std::optional<long long> integer;                         // " = <integer>"
  std::optional<std::string> text;                          // " = \"text\""
  std::optional<std::pair<std::string, std::string>> item;  // " = {\"first\", \"second\"}"

  int Int() const { return static_cast<int>(integer.value_or(0)); }
  bool Null() const { return outcome == "null"; }
};

// Whether a replay runs (started by StartReplay or from ORVO_SIM_REPLAY at the
// first engine call).
bool Replaying();
// Whether the running replay's transcript holds join texts in the clear.
bool ReplayClearTexts();
// The recorded answer of the call `object.operation(arguments)`, or nothing when no
// replay runs. Reports a difference when the call is not the next recorded one.
std::optional<RecordedAnswer> Replayed(std::string_view object, std::string_view operation, std::string_view arguments,
                                       bool isStatic = false);
// The listener now registered on the engine named `engine` (null withdraws it).
void ReplayListener(const std::string& engine, OrvoRTCSdk::OrvoEngineEventListener* listener);
// Waits until every event recorded before the next unmade call has been fired.
void ReplayDrain();

// Starts a replay of the transcript text; the reason it cannot, or nothing.
std::optional<std::string> StartReplayText(std::string_view text);
// Ends the running replay: fires nothing more, joins its threads and answers the
// report, one difference a line, ending with "replay: <n> differences".
std::vector<std::string> FinishReplayReport();

// The event named `operation` with the transcript's argument text, as a call on a
// listener; or the reason it cannot be built (transcript/ReplayEvents.cpp).
using EventFire = std::function<void(OrvoRTCSdk::OrvoEngineEventListener&)>;
std::variant<EventFire, std::string> MakeEvent(std::string_view operation, std::string_view arguments);

}  // namespace transcript
