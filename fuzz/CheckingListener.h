// A host listener for the fuzz checks: writes down every operation it hears as
// its name, texts and numbers, and can be told to throw from its next operation.
#pragma once

#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "events/RtcMediaEventListener.h"

namespace lumo_fuzz {

using tessaro::lumo::EventEntry;
using tessaro::lumo::EventRecordA;
using tessaro::lumo::EventRecordB;
using tessaro::lumo::EventRecordC;
using tessaro::lumo::TextEventRecordA;
using tessaro::lumo::TextEventRecordB;

// One host operation as heard: its name, its texts and its numbers in order.
struct Heard {
  // The operation's method name, which keeps apart events that carry the same texts and numbers.
  std::string operation;
  std::vector<std::string> texts;
  // Kept apart from the texts, so how the two were interleaved in the parameter list is lost: a
  // channel passed last still lands in texts.
  std::vector<long long> numbers;

  // Member-wise equality, so two calls match only with the same name and the same texts and
  // numbers in the same order.
  bool operator==(const Heard&) const = default;
};

// Quotes a text so that any byte prints visibly: those outside 0x20 to 0x7e, the quote and the
// backslash become \x and two hex digits. A newline, 0x0a, gives the digits 0 (10 >> 4) and a (10
// & 15), so \x0a. The loop variable is unsigned because a negative char would index before the
// start of kHex.
inline std::string Escaped(const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Joins the calls on one line, texts before numbers, each followed by a space:
// OnTextTwoValuesEventA with text x, a = 1 and b = 2 reads OnTextTwoValuesEventA("x" 1 2 ) with a
// space after it.
inline std::string Describe(const std::vector<Heard>& calls) {
  if (calls.empty()) {
    return "nothing";
  }
  std::string out;
  for (const Heard& call : calls) {
    out += call.operation + "(";
    for (const std::string& text : call.texts) {
      out += Escaped(text) + " ";
    }
    for (const long long number : call.numbers) {
      out += std::to_string(number) + " ";
    }
    out += ") ";
  }
  return out;
}

// What the manager may throw at: the host listener's three ways to fail.
enum class Failure { kNone, kRuntimeError, kBadAlloc, kInt };

// Each operation packs its arguments into a Heard and passes it to Hear(), the one place that
// records and throws. Inside the braces a list such as {a} is a vector holding the value a, not a
// vector of a elements.
class CheckingListener : public tessaro::lumo::RtcMediaEventListener {
 public:
  // Hands over what was heard since the last call and leaves the list empty, so each check sees
  // only its own calls.
  std::vector<Heard> Take() { return std::exchange(heard_, {}); }
  // Arms a single failure: the next operation uses it up, whichever it is. A second call before
  // that replaces the first, and kNone cancels it.
  void FailNextCall(Failure failure) { failure_ = failure; }

  void OnJoinChannelResult(int result, const std::string& channel, int elapsed) override {
    Hear({"OnJoinChannelResult", {channel}, {result, elapsed}});
  }
  void OnTextTwoValuesEventA(const std::string& text, int a, int b) override {
    Hear({"OnTextTwoValuesEventA", {text}, {a, b}});
  }
  // Flattens the list: one text and three numbers an entry, then a. One entry with flag true,
  // value1 5 and value2 6, and a = 9, gives the numbers 1, 5, 6, 9; an empty list gives just 9.
  void OnEntryListEvent(const std::vector<EventEntry>& entries, int a) override {
    Heard heard{"OnEntryListEvent", {}, {}};
    for (const EventEntry& entry : entries) {
      heard.texts.push_back(entry.text);
      heard.numbers.insert(heard.numbers.end(), {entry.flag ? 1 : 0, entry.value1, entry.value2});
    }
    heard.numbers.push_back(a);
    Hear(std::move(heard));
  }
  void OnTextTwoValuesEventB(const std::string& text, int a, int b) override {
    Hear({"OnTextTwoValuesEventB", {text}, {a, b}});
  }
  void OnValueTextEventA(int a, const std::string& text) override { Hear({"OnValueTextEventA", {text}, {a}}); }
  void OnValueTextEventB(int a, const std::string& text) override { Hear({"OnValueTextEventB", {text}, {a}}); }
  void OnSignalEventA() override { Hear({"OnSignalEventA", {}, {}}); }
  void OnSignalEventB() override { Hear({"OnSignalEventB", {}, {}}); }
  void OnTextFourValuesEvent(const std::string& text, int a, int b, int c, int d) override {
    Hear({"OnTextFourValuesEvent", {text}, {a, b, c, d}});
  }
  void OnThreeValuesEvent(int a, int b, int c) override { Hear({"OnThreeValuesEvent", {}, {a, b, c}}); }
  void OnSignalEventC() override { Hear({"OnSignalEventC", {}, {}}); }
  void OnSignalEventD() override { Hear({"OnSignalEventD", {}, {}}); }
  void OnSignalEventE() override { Hear({"OnSignalEventE", {}, {}}); }
  void OnTwoValuesEvent(int a, int b) override { Hear({"OnTwoValuesEvent", {}, {a, b}}); }
  void OnTextTwoValuesEventC(const std::string& text, int a, int b) override {
    Hear({"OnTextTwoValuesEventC", {text}, {a, b}});
  }
  void OnTextValueEventA(const std::string& text, int a) override { Hear({"OnTextValueEventA", {text}, {a}}); }
  void OnTextValueEventB(const std::string& text, int a) override { Hear({"OnTextValueEventB", {text}, {a}}); }
  void OnValueEvent(int a) override { Hear({"OnValueEvent", {}, {a}}); }
  // Numbers follow the field order, so value1 is at index 0 and value30 at index 29.
  void OnRecordEventA(const EventRecordA& r) override {
    Hear({"OnRecordEventA", {}, {r.value1,  r.value2,  r.value3,  r.value4,  r.value5,  r.value6,  r.value7,  r.value8,
                                 r.value9,  r.value10, r.value11, r.value12, r.value13, r.value14, r.value15, r.value16,
                                 r.value17, r.value18, r.value19, r.value20, r.value21, r.value22, r.value23, r.value24,
                                 r.value25, r.value26, r.value27, r.value28, r.value29, r.value30}});
  }
  void OnRecordEventB(const EventRecordB& r) override {
    Hear({"OnRecordEventB", {}, {r.value1, r.value2, r.value3, r.value4}});
  }
  void OnRecordEventC(const EventRecordC& r) override {
    Hear({"OnRecordEventC", {}, {r.value1, r.value2, r.value3, r.value4, r.value5}});
  }
  void OnTextRecordEventA(const TextEventRecordA& r) override {
    Hear({"OnTextRecordEventA", {r.text}, {r.value1, r.value2, r.value3, r.value4, r.value5, r.value6}});
  }
  void OnTextRecordEventB(const TextEventRecordB& r) override {
    Hear({"OnTextRecordEventB", {r.text}, {r.value1, r.value2, r.value3, r.value4, r.value5, r.value6, r.value7}});
  }
  void OnUserValueEventA(const std::string& userId, int a) override { Hear({"OnUserValueEventA", {userId}, {a}}); }
  void OnUserValueEventB(const std::string& userId, int a) override { Hear({"OnUserValueEventB", {userId}, {a}}); }
  void OnTextEvent(const std::string& text) override { Hear({"OnTextEvent", {text}, {}}); }
  void OnScreenSharePublishStateChanged(int oldState, int newState, const std::string& channel) override {
    Hear({"OnScreenSharePublishStateChanged", {channel}, {oldState, newState}});
  }

 private:
  void Hear(Heard heard) {
    // Recorded before any throw, so a call that fails still shows up in Take().
    heard_.push_back(std::move(heard));
    // The exchange disarms the failure before the throw leaves, so the operation after it succeeds
    // again.
    switch (std::exchange(failure_, Failure::kNone)) {
      case Failure::kNone:
        return;
      case Failure::kRuntimeError:
        throw std::runtime_error("host failure");
      case Failure::kBadAlloc:
        throw std::bad_alloc();
      case Failure::kInt:
        // Not derived from std::exception, so a handler for that type misses it; it takes catch
        // (int) or catch (...).
        throw 7;
    }
  }

  // No lock guards this or failure_, so operations, Take() and FailNextCall() must not overlap on
  // different threads.
  std::vector<Heard> heard_;
  Failure failure_ = Failure::kNone;
};

// Stops the build here when a pure virtual operation of the host interface has no override above.
static_assert(!std::is_abstract_v<CheckingListener>, "CheckingListener covers the whole host interface");

}  // namespace lumo_fuzz
