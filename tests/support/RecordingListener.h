// The one host-listener double of this repository, for tests and fuzz checks: it
// writes down every call it hears, one text line each:
//   OnJoinChannelResult(-1, "", 7)
//   OnEntryListEvent([{"a", true, 1, 2}, {"", false, 3, 4}], 9)
//   OnRecordEventB({1, 2, 3, 4})
//   OnTextRecordEventA({"t", 0, 0, 0, 0, 0, 0})
// Texts are written by Quoted(), as the stand-in writes them in its trace. The
// helpers below build a line the same way, for the lines a check expects. Safe to
// call from several threads at once. It needs no GoogleTest.
#pragma once

#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "events/RtcMediaEventListener.h"

namespace lumo_test {

using tessaro::lumo::EventEntry;
using tessaro::lumo::EventRecordA;
using tessaro::lumo::EventRecordB;
using tessaro::lumo::EventRecordC;
using tessaro::lumo::TextEventRecordA;
using tessaro::lumo::TextEventRecordB;

// A text as the stand-in writes it in the trace: "abc", with escapes (up to a NUL).
std::string Quoted(const std::string& text);
std::string Number(int value);
// "{v1, v2, ...}" of values already written as text.
std::string Braced(std::initializer_list<std::string> values);
std::string Braced(const std::vector<std::string>& values);
// "[{"text", true, 1, 2}, ...]"
std::string Entries(const std::vector<EventEntry>& entries);
// "name(arg, arg, ...)" of arguments already written as text.
std::string Line(const std::string& name, std::initializer_list<std::string> arguments);

class RecordingListener : public tessaro::lumo::RtcMediaEventListener {
 public:
  // The lines heard so far.
  std::vector<std::string> Calls() const;
  // The lines heard so far, cleared afterwards.
  std::vector<std::string> TakeCalls();

  // Runs inside every later operation, after its line is written down; it may
  // throw, and the exception leaves the operation. Set it before events arrive.
  void SetDuringCall(std::function<void()> action);

  void OnJoinChannelResult(int result, const std::string& channel, int elapsed) override;
  void OnTextTwoValuesEventA(const std::string& text, int a, int b) override;
  void OnEntryListEvent(const std::vector<EventEntry>& entries, int a) override;
  void OnTextTwoValuesEventB(const std::string& text, int a, int b) override;
  void OnValueTextEventA(int a, const std::string& text) override;
  void OnValueTextEventB(int a, const std::string& text) override;
  void OnSignalEventA() override;
  void OnSignalEventB() override;
  void OnTextFourValuesEvent(const std::string& text, int a, int b, int c, int d) override;
  void OnThreeValuesEvent(int a, int b, int c) override;
  void OnSignalEventC() override;
  void OnSignalEventD() override;
  void OnSignalEventE() override;
  void OnTwoValuesEvent(int a, int b) override;
  void OnTextTwoValuesEventC(const std::string& text, int a, int b) override;
  void OnTextValueEventA(const std::string& text, int a) override;
  void OnTextValueEventB(const std::string& text, int a) override;
  void OnValueEvent(int a) override;
  void OnRecordEventA(const EventRecordA& record) override;
  void OnRecordEventB(const EventRecordB& record) override;
  void OnRecordEventC(const EventRecordC& record) override;
  void OnTextRecordEventA(const TextEventRecordA& record) override;
  void OnTextRecordEventB(const TextEventRecordB& record) override;
  void OnUserValueEventA(const std::string& userId, int a) override;
  void OnUserValueEventB(const std::string& userId, int a) override;
  void OnTextEvent(const std::string& text) override;
  void OnScreenSharePublishStateChanged(int oldState, int newState, const std::string& channel) override;

 private:
  void Hear(std::string line);

  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::function<void()> duringCall_;
};

static_assert(!std::is_abstract_v<RecordingListener>, "RecordingListener covers the whole host interface");

}  // namespace lumo_test
