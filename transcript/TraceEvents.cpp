#include "transcript/TraceEvents.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include "transcript/TranscriptFormat.h"

namespace transcript {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kPid = 1;
constexpr int kTranscriptTrack = 0;  // the header, comments and unreadable lines
constexpr std::string_view kReplacement = "\xef\xbf\xbd";

struct Event {
  std::uint64_t ts = 0;
  int tid = kTranscriptTrack;
  bool slice = false;
  Json json;
};

bool Within(std::string_view text, std::size_t at, unsigned char low, unsigned char high) {
  if (at >= text.size()) {
    return false;
  }
  const auto c = static_cast<unsigned char>(text[at]);
  return c >= low && c <= high;
}

// The length of the well-formed UTF-8 sequence at `at`, or 0 where none starts there.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    return 1;
  }
  // The range of the second byte after each lead byte; later bytes are 80..BF.
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  std::size_t length = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    low = lead == 0xe0 ? 0xa0 : 0x80;
    high = lead == 0xed ? 0x9f : 0xbf;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    low = lead == 0xf0 ? 0x90 : 0x80;
    high = lead == 0xf4 ? 0x8f : 0xbf;
  } else {
    return 0;
  }
  if (!Within(text, at + 1, low, high)) {
    return 0;
  }
  for (std::size_t i = 2; i < length; ++i) {
    if (!Within(text, at + i, 0x80, 0xbf)) {
      return 0;
    }
  }
  return length;
}

// The lines of `text`, split at each '\n'; a last line without one is kept.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

Json Args(std::string_view raw, int number) { return Json{{"line", number}, {"text", ValidUtf8(raw)}}; }

Event Instant(std::string name, const char* category, const char* scope, std::uint64_t ts, int tid, Json args) {
  Event event{ts, tid, false, Json()};
  event.json = {
      {"name", std::move(name)}, {"cat", category}, {"ph", "i"}, {"s", scope}, {"ts", ts}, {"pid", kPid}, {"tid", tid},
      {"args", std::move(args)}};
  return event;
}

Event Slice(const Line& line, Json args) {
  args["arguments"] = ValidUtf8(line.arguments);
  if (!line.outcome.empty()) {
    args["outcome"] = ValidUtf8(line.outcome);
  }
  if (line.answer) {
    args["answer"] = ValidUtf8(*line.answer);
  }
  Event event{line.micros, line.thread, true, Json()};
  event.json = {{"name", ValidUtf8(line.object + (line.isStatic ? "::" : ".") + line.operation)},
                {"cat", "call"},
                {"ph", "X"},
                {"ts", line.micros},
                {"dur", 0},
                {"pid", kPid},
                {"tid", line.thread},
                {"args", std::move(args)}};
  return event;
}

// The event of one line; `lastStamp` places lines without a stamp of their own.
Event FromLine(std::string_view raw, int number, std::uint64_t lastStamp) {
  if (number == 1 || raw.starts_with("#")) {
    const char* name = number == 1 && raw.starts_with(kHeaderPrefix) ? "header" : "comment";
    return Instant(name, "transcript", "p", lastStamp, kTranscriptTrack, Args(raw, number));
  }
  auto parsed = ParseLine(raw, number);
  if (auto* error = std::get_if<std::string>(&parsed)) {
    Json args = Args(raw, number);
    args["error"] = ValidUtf8(*error);
    return Instant("unreadable line", "transcript", "g", lastStamp, kTranscriptTrack, std::move(args));
  }
  const Line& line = std::get<Line>(parsed);
  if (line.note) {
    return Instant(ValidUtf8(std::string_view(line.call).substr(3)), "note", "g", line.micros, line.thread,
                   Args(raw, number));
  }
  if (line.object.starts_with("listener")) {
    Json args = Args(raw, number);
    args["arguments"] = ValidUtf8(line.arguments);
    return Instant(ValidUtf8(line.object + "." + line.operation), "event", "t", line.micros, line.thread,
                   std::move(args));
  }
  return Slice(line, Args(raw, number));
}

// Each slice lasts until the next event of its thread, at most kLongestSlice.
void SetDurations(std::vector<Event>& events) {
  std::map<int, Event*> open;
  for (Event& event : events) {
    auto found = open.find(event.tid);
    if (found != open.end()) {
      found->second->json["dur"] = std::min(event.ts - found->second->ts, kLongestSlice);
      open.erase(found);
    }
    if (event.slice) {
      open[event.tid] = &event;
    }
  }
  for (auto& [tid, slice] : open) {
    slice->json["dur"] = 1;
  }
}

Json Metadata(const char* name, int tid, Json args) {
  return {{"name", name}, {"ph", "M"}, {"pid", kPid}, {"tid", tid}, {"args", std::move(args)}};
}

std::string Dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

std::string ValidUtf8(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = SequenceLength(text, at);
    if (length == 0) {
      valid += kReplacement;
      ++at;
    } else {
      valid += text.substr(at, length);
      at += length;
    }
  }
  return valid;
}

std::string TraceEvents(std::string_view text) {
  std::vector<Event> events;
  std::uint64_t lastStamp = 0;
  int number = 0;
  for (std::string_view raw : SplitLines(text)) {
    events.push_back(FromLine(raw, ++number, lastStamp));
    lastStamp = std::max(lastStamp, events.back().ts);
  }
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.ts < b.ts; });
  SetDurations(events);
  std::set<int> tracks{kTranscriptTrack};
  for (const Event& event : events) {
    tracks.insert(event.tid);
  }
  std::string out = R"({"displayTimeUnit":"ms","otherData":{"source":"lumo-tap transcript"},"traceEvents":[)";
  out += "\n" + Dump(Metadata("process_name", kTranscriptTrack, {{"name", "lumo-tap transcript"}}));
  for (const int tid : tracks) {
    const std::string name = tid == kTranscriptTrack ? "transcript" : "t" + std::to_string(tid);
    out += ",\n" + Dump(Metadata("thread_name", tid, {{"name", name}}));
    out += ",\n" + Dump(Metadata("thread_sort_index", tid, {{"sort_index", tid}}));
  }
  for (const Event& event : events) {
    out += ",\n" + Dump(event.json);
  }
  out += "\n]}\n";
  return out;
}

}  // namespace transcript
