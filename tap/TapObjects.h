// The tap's engine objects: each wraps the vendor's object of the same class,
// forwards every operation to it unchanged and records the call with its
// decoded arguments and its answer (transcript/TranscriptFormat.h).
//
// Objects are named as the stand-in names its own (engine1, audio1, video1,
// devices1, sources1), so that a transcript's lines read as the stand-in's trace.
// The engine and its listener relay live as long as the process, as the vendor's
// engine does; device managers and lists are freed with their Release().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "engine/OrvoEngine.h"
#include "tap/Payload.h"
#include "tap/Recorder.h"
#include "tap/TapListener.h"
#include "transcript/Format.h"

namespace tap {

// Writes a call's line: "<micros> t<thread> <object><separator><operation>(<arguments>)<outcome>",
// then " = <answer>" if any.
void AppendCall(std::string& out, std::uint64_t micros, int thread, std::string_view object, std::string_view separator,
                std::string_view operation, std::string_view arguments, std::string_view outcome,
                std::string_view answer);

// Records one call: the time is taken at construction, before the call is
// forwarded. The line is formatted by the tap's writer thread.
class CallRecord {
 public:
  CallRecord();
  // "<object>.<operation>(<arguments>)<outcome>", then " = <answer>" if any.
  void Write(std::string_view object, std::string_view operation, std::string_view arguments,
             std::string_view outcome = {}, std::string_view answer = {}) const;
  // The same for a static operation: "<object>::<operation>(...)".
  void WriteStatic(std::string_view object, std::string_view operation, std::string_view arguments,
                   std::string_view outcome = {}, std::string_view answer = {}) const;
  // "<object>.<operation>(<values>) = <answer>" from the raw values, which the
  // writer thread formats: recording such a call allocates nothing. The object's
  // name must outlive the entry (the engine wrapper's, which is never freed).
  template <typename... Values>
  void WriteAnswer(payload::Literal object, payload::Literal operation, int answer, const Values&... values) const {
    static_assert((payload::Capturable<Values> && ...));
    using payload::Capture;
    Recorder::Get().Record(ticks_, &FormatAnswered<Values...>, Capture(object), Capture(operation), Capture(answer),
                           Capture(values)...);
  }
  // Whether anything is recorded at all: no decoding otherwise.
  static bool On();

 private:
  void Record(std::string_view object, payload::Literal separator, std::string_view operation,
              std::string_view arguments, std::string_view outcome, std::string_view answer) const;

  // An argument as the stand-in's trace writes it, with ", " before all but the first.
  template <typename Value>
  static std::string ArgumentText(const Value& value, bool first) {
    std::string text = first ? "" : ", ";
    if constexpr (std::is_class_v<Value>) {
      return text + transcript::Decode(value);
    } else {
      return text + transcript::Arg(value);
    }
  }

  template <typename... Values>
  static void FormatAnswered(std::string& out, std::uint64_t micros, int thread, const std::byte* bytes) {
    payload::Reader reader(bytes);
    const auto object = reader.Get<payload::Literal>().view();
    const auto operation = reader.Get<payload::Literal>().view();
    const int answer = reader.Get<int>();
    const std::tuple<Values...> values{reader.Get<Values>()...};  // read in order: braces sequence them
    std::string arguments;
    std::apply(
        [&arguments](const auto&... value) {
          [[maybe_unused]] bool first = true;
          ((arguments += ArgumentText(value, first), first = false), ...);
        },
        values);
    AppendCall(out, micros, thread, object, ".", operation, arguments, {}, std::to_string(answer));
  }

  std::uint64_t ticks_;
};

// The next name of each kind, as the stand-in counts; Reset starts them again.
std::string NextName(const char* prefix);
void ResetNames();

// The wrapper of a vendor engine; created by OrvoEngine::Create.
OrvoRTCSdk::OrvoEngine* WrapEngine(OrvoRTCSdk::OrvoEngine* vendor, const std::string& name);
// The wrappers created, in order, and the relay registered with the vendor engine.
int WrappedEngineCount();
OrvoRTCSdk::OrvoEngine* WrappedEngineAt(int index);

}  // namespace tap
