// How the tap records an event (or a listener-base operation) without
// formatting it on the engine's thread: "<object><number><separator><name>(<values>)".
//
// Plain values and texts are captured raw and written by the writer thread with
// the same Put()s the stand-in's replay reads back (simengine/TranscriptFormat.h);
// an event carrying a record is written here, on the calling thread, into fixed
// storage, and only its text is captured. Neither allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "simengine/TranscriptFormat.h"
#include "tap/Payload.h"
#include "tap/Recorder.h"

namespace tap {

// The event's object and operation: "listener", 3, ".", "OnTextEvent" is
// listener3.OnTextEvent; number 0 writes no number.
struct EventHead {
  payload::Literal object;
  int number;
  payload::Literal separator;
  payload::Literal name;
};

namespace detail {

inline void StartEvent(simengine::transcript::LineBuilder& line, std::uint64_t micros, int thread,
                       payload::Reader& reader) {
  Recorder::Begin(line, micros, thread);
  line.Add(reader.Get<payload::Literal>().view());
  if (const int number = reader.Get<int>(); number != 0) {
    line.Int(number);
  }
  line.Add(reader.Get<payload::Literal>().view()).Add(reader.Get<payload::Literal>().view()).Add('(');
}

template <typename... Values>
void FormatEvent(std::string& out, std::uint64_t micros, int thread, const std::byte* bytes) {
  payload::Reader reader(bytes);
  simengine::transcript::LineBuilder line;
  StartEvent(line, micros, thread, reader);
  const std::tuple<Values...> values{reader.Get<Values>()...};  // read in order: braces sequence them
  std::apply([&line](const auto&... value) { simengine::transcript::PutAll(line, value...); }, values);
  out.append(line.Add(')').view());
}

inline void FormatEventBody(std::string& out, std::uint64_t micros, int thread, const std::byte* bytes) {
  payload::Reader reader(bytes);
  simengine::transcript::LineBuilder line;
  StartEvent(line, micros, thread, reader);
  out.append(line.Add(reader.Get<std::string_view>()).Add(')').view());
}

}  // namespace detail

// Records the event with its arguments as written between the parentheses.
inline void RecordEventBody(Recorder& recorder, std::uint64_t ticks, const EventHead& head, std::string_view body) {
  using payload::Capture;
  recorder.Record(ticks, &detail::FormatEventBody, Capture(head.object), Capture(head.number), Capture(head.separator),
                  Capture(head.name), Capture(body));
}

// Records the event with its arguments, each written by Put().
template <typename... Values>
void RecordEvent(Recorder& recorder, std::uint64_t ticks, const EventHead& head, const Values&... values) {
  using payload::Capture;
  if constexpr ((payload::Capturable<Values> && ...)) {
    recorder.Record(ticks, &detail::FormatEvent<Values...>, Capture(head.object), Capture(head.number),
                    Capture(head.separator), Capture(head.name), Capture(values)...);
  } else {
    simengine::transcript::LineBuilder body;
    simengine::transcript::PutAll(body, values...);
    RecordEventBody(recorder, ticks, head, body.view());
  }
}

}  // namespace tap
