/*
 * Turns each listener callback into one line of text, the event's name followed by its arguments
 * in parentheses, and keeps the lines in order of arrival. Small formatting helpers build the
 * text, and every callback ends in Hear(), which stores the line under a mutex and then runs the
 * test's optional action. Tests read the lines back as a copy or take them away, from any thread.
 */
#include "tests/support/RecordingListener.h"

#include <utility>

namespace lumo_test {

namespace {

// No items give just the two brackets, such as "[]".
std::string Joined(const char* open, const std::vector<std::string>& items, const char* close) {
  std::string out = open;
  // Empty for the first item only, so "a" and "b" become "{a, b}" with no leading or trailing
  // comma.
  const char* separator = "";
  for (const std::string& item : items) {
    out += separator;
    out += item;
    separator = ", ";
  }
  return out + close;
}

}  // namespace

std::string Number(int value) { return std::to_string(value); }

std::string Braced(std::initializer_list<std::string> values) {
  return Joined("{", std::vector<std::string>(values), "}");
}

std::string Braced(const std::vector<std::string>& values) { return Joined("{", values, "}"); }

// An entry with flag set and values 1 and 2 becomes its quoted text followed by true, 1, 2 in
// braces; the entries then share one pair of square brackets.
std::string Entries(const std::vector<EventEntry>& entries) {
  std::vector<std::string> items;
  items.reserve(entries.size());
  for (const EventEntry& entry : entries) {
    items.push_back(
        Braced({Quoted(entry.text), entry.flag ? "true" : "false", Number(entry.value1), Number(entry.value2)}));
  }
  return Joined("[", items, "]");
}

// The arguments must already be formatted: Line("OnTwoValuesEvent", {"3", "4"}) gives
// "OnTwoValuesEvent(3, 4)".
std::string Line(const std::string& name, std::initializer_list<std::string> arguments) {
  return name + Joined("(", std::vector<std::string>(arguments), ")");
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on
// recording.
std::vector<std::string> RecordingListener::Calls() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

std::vector<std::string> RecordingListener::TakeCalls() {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Reading and emptying happen under one lock, so a line arriving meanwhile is neither lost nor
  // handed out twice.
  return std::exchange(calls_, {});
}

// Neither this store nor the read in Hear() takes the mutex, so set the action while no other
// thread is delivering events. An empty function removes it.
void RecordingListener::SetDuringCall(std::function<void()> action) { duringCall_ = std::move(action); }

// Receives finished text, so nothing recorded refers to a callback's arguments after the callback
// returns.
void RecordingListener::Hear(std::string line) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(line));
  }
  // Runs after the lock is released, because an action calling Calls() or TakeCalls() would
  // otherwise lock the same mutex twice. The current line is already stored by then, and an event
  // raised by the action is recorded after it.
  if (duringCall_) {
    duringCall_();
  }
}

void RecordingListener::OnJoinChannelResult(int result, const std::string& channel, int elapsed) {
  Hear(Line("OnJoinChannelResult", {Number(result), Quoted(channel), Number(elapsed)}));
}

void RecordingListener::OnTextTwoValuesEventA(const std::string& text, int a, int b) {
  Hear(Line("OnTextTwoValuesEventA", {Quoted(text), Number(a), Number(b)}));
}

void RecordingListener::OnEntryListEvent(const std::vector<EventEntry>& entries, int a) {
  Hear(Line("OnEntryListEvent", {Entries(entries), Number(a)}));
}

// Has the same parameters as its A and C siblings, so the name in the line is all that tells them
// apart.
void RecordingListener::OnTextTwoValuesEventB(const std::string& text, int a, int b) {
  Hear(Line("OnTextTwoValuesEventB", {Quoted(text), Number(a), Number(b)}));
}

void RecordingListener::OnValueTextEventA(int a, const std::string& text) {
  Hear(Line("OnValueTextEventA", {Number(a), Quoted(text)}));
}

void RecordingListener::OnValueTextEventB(int a, const std::string& text) {
  Hear(Line("OnValueTextEventB", {Number(a), Quoted(text)}));
}

// An event without arguments still records its empty parentheses: "OnSignalEventA()".
void RecordingListener::OnSignalEventA() { Hear(Line("OnSignalEventA", {})); }

void RecordingListener::OnSignalEventB() { Hear(Line("OnSignalEventB", {})); }

void RecordingListener::OnTextFourValuesEvent(const std::string& text, int a, int b, int c, int d) {
  Hear(Line("OnTextFourValuesEvent", {Quoted(text), Number(a), Number(b), Number(c), Number(d)}));
}

void RecordingListener::OnThreeValuesEvent(int a, int b, int c) {
  Hear(Line("OnThreeValuesEvent", {Number(a), Number(b), Number(c)}));
}

void RecordingListener::OnSignalEventC() { Hear(Line("OnSignalEventC", {})); }

void RecordingListener::OnSignalEventD() { Hear(Line("OnSignalEventD", {})); }

void RecordingListener::OnSignalEventE() { Hear(Line("OnSignalEventE", {})); }

// Values 3 and 4 are recorded as "OnTwoValuesEvent(3, 4)".
void RecordingListener::OnTwoValuesEvent(int a, int b) { Hear(Line("OnTwoValuesEvent", {Number(a), Number(b)})); }

void RecordingListener::OnTextTwoValuesEventC(const std::string& text, int a, int b) {
  Hear(Line("OnTextTwoValuesEventC", {Quoted(text), Number(a), Number(b)}));
}

void RecordingListener::OnTextValueEventA(const std::string& text, int a) {
  Hear(Line("OnTextValueEventA", {Quoted(text), Number(a)}));
}

void RecordingListener::OnTextValueEventB(const std::string& text, int a) {
  Hear(Line("OnTextValueEventB", {Quoted(text), Number(a)}));
}

void RecordingListener::OnValueEvent(int a) { Hear(Line("OnValueEvent", {Number(a)})); }

// The record counts as one argument, so its values stand in braces inside the parentheses. They
// follow field order, which lets a test spot two swapped fields by position.
void RecordingListener::OnRecordEventA(const EventRecordA& r) {
  const auto n = Number;
  Hear(Line("OnRecordEventA",
            {Braced({n(r.value1),  n(r.value2),  n(r.value3),  n(r.value4),  n(r.value5),  n(r.value6),
                     n(r.value7),  n(r.value8),  n(r.value9),  n(r.value10), n(r.value11), n(r.value12),
                     n(r.value13), n(r.value14), n(r.value15), n(r.value16), n(r.value17), n(r.value18),
                     n(r.value19), n(r.value20), n(r.value21), n(r.value22), n(r.value23), n(r.value24),
                     n(r.value25), n(r.value26), n(r.value27), n(r.value28), n(r.value29), n(r.value30)})}));
}

void RecordingListener::OnRecordEventB(const EventRecordB& r) {
  Hear(Line("OnRecordEventB", {Braced({Number(r.value1), Number(r.value2), Number(r.value3), Number(r.value4)})}));
}

void RecordingListener::OnRecordEventC(const EventRecordC& r) {
  Hear(Line("OnRecordEventC",
            {Braced({Number(r.value1), Number(r.value2), Number(r.value3), Number(r.value4), Number(r.value5)})}));
}

// The text comes first, so value1 is the second item in the braces.
void RecordingListener::OnTextRecordEventA(const TextEventRecordA& r) {
  Hear(Line("OnTextRecordEventA", {Braced({Quoted(r.text), Number(r.value1), Number(r.value2), Number(r.value3),
                                           Number(r.value4), Number(r.value5), Number(r.value6)})}));
}

void RecordingListener::OnTextRecordEventB(const TextEventRecordB& r) {
  Hear(Line("OnTextRecordEventB", {Braced({Quoted(r.text), Number(r.value1), Number(r.value2), Number(r.value3),
                                           Number(r.value4), Number(r.value5), Number(r.value6), Number(r.value7)})}));
}

void RecordingListener::OnUserValueEventA(const std::string& userId, int a) {
  Hear(Line("OnUserValueEventA", {Quoted(userId), Number(a)}));
}

void RecordingListener::OnUserValueEventB(const std::string& userId, int a) {
  Hear(Line("OnUserValueEventB", {Quoted(userId), Number(a)}));
}

void RecordingListener::OnTextEvent(const std::string& text) { Hear(Line("OnTextEvent", {Quoted(text)})); }

// The old state is written before the new one: a change from 1 to 3 starts with "1, 3" and ends
// with the quoted channel.
void RecordingListener::OnScreenSharePublishStateChanged(int oldState, int newState, const std::string& channel) {
  Hear(Line("OnScreenSharePublishStateChanged", {Number(oldState), Number(newState), Quoted(channel)}));
}

}  // namespace lumo_test
