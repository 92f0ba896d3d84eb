// How the tap records an event (or a listener-base operation) without
// formatting it on the engine's thread: "<object><number><separator><name>(<values>)".
//
// Plain values and texts are captured raw and written by the writer thread with
// the same Put()s the stand-in's replay reads back (transcript/TranscriptFormat.h);
// an event carrying a record is written here, on the calling thread, into fixed
// storage, and only its text is captured. Neither allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "tap/Payload.h"
#include "tap/Recorder.h"
#include "transcript/TranscriptFormat.h"

namespace tap {

// Whose events they are: the object written before an event's name, and the
// separator between them. An event's entry names its owner by its format
// function, so that the entry holds neither.
struct EventOwner {
  std::string_view object;
  std::string_view separator;
};
// The relay's events: "listener<number>.<name>".
inline constexpr EventOwner kRelayEvents{"listener", "."};
// The listener base's operations: "OrvoEngineEventListener::<name>".
inline constexpr EventOwner kBaseEvents{"OrvoEngineEventListener", "::"};

// An event of an owner: listener3.OnTextEvent is {3, "OnTextEvent"} of
// kRelayEvents; number 0 writes no number.
struct EventHead {
  int number;
  payload::Literal name;
};

namespace detail {

template <const EventOwner& Owner>
void StartEvent(transcript::LineBuilder& line, std::uint64_t micros, int thread, payload::Reader& reader) {
  Recorder::Begin(line, micros, thread);
  const std::string_view name = reader.Get<payload::Literal>().view();
  line.Add(Owner.object);
  if (const int number = reader.Get<int>(); number != 0) {
    line.Int(number);
  }
  line.Add(Owner.separator).Add(name).Add('(');
}

template <const EventOwner& Owner, typename... Values>
void FormatEvent(std::string& out, std::uint64_t micros, int thread, const std::byte* bytes) {
  payload::Reader reader(bytes);
  transcript::LineBuilder line;
  StartEvent<Owner>(line, micros, thread, reader);
  const std::tuple<Values...> values{reader.Get<Values>()...};  // read in order: braces sequence them
  std::apply([&line](const auto&... value) { transcript::PutAll(line, value...); }, values);
  out.append(line.Add(')').view());
}

template <const EventOwner& Owner>
void FormatEventBody(std::string& out, std::uint64_t micros, int thread, const std::byte* bytes) {
  payload::Reader reader(bytes);
  transcript::LineBuilder line;
  StartEvent<Owner>(line, micros, thread, reader);
  out.append(line.Add(reader.Get<std::string_view>()).Add(')').view());
}

}  // namespace detail

// Records the event with its arguments as written between the parentheses.
template <const EventOwner& Owner>
void RecordEventBody(Recorder& recorder, std::uint64_t ticks, const EventHead& head, std::string_view body) {
  using payload::Capture;
  recorder.Record(ticks, &detail::FormatEventBody<Owner>, Capture(head.name), Capture(head.number), Capture(body));
}

// Records the event with its arguments, each written by Put().
template <const EventOwner& Owner, typename... Values>
void RecordEvent(Recorder& recorder, std::uint64_t ticks, const EventHead& head, const Values&... values) {
  using payload::Capture;
  if constexpr ((payload::Capturable<Values> && ...)) {
    recorder.Record(ticks, &detail::FormatEvent<Owner, Values...>, Capture(head.name), Capture(head.number),
                    Capture(values)...);
  } else {
    transcript::LineBuilder body;
    transcript::PutAll(body, values...);
    RecordEventBody<Owner>(recorder, ticks, head, body.view());
  }
}

}  // namespace tap
