// lumo-trace's conversion of a transcript into the Trace Event Format: the tracks,
// slices, instants and markers, and texts of any bytes made valid JSON.
#include "transcript/TraceEvents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

constexpr std::string_view kSession =
    "# lumo-tap transcript 1 texts=hashed\n"
    "100 t1 OrvoEngine::Create(\"{}\") -> engine1\n"
    "5000 t1 engine1.EnterChannel({textB=#5:0f1e2d3c}, \"room\") = 0\n"
    "130 t1 engine1.QueryDeviceManager(0) -> audio1 = 0\n"
    "5400 t2 listener1.OnJoinChannelResult(0, \"room\", 0)\n"
    "# a comment\n"
    "5450 t2 !! tap dropped 3 lines here: its buffer was full\n"
    "5500 t1 garbled\n";

// The events of the trace that are not metadata, in the trace's order.
std::vector<json> EventsOf(const json& trace) {
  std::vector<json> events;
  for (const json& event : trace.at("traceEvents")) {
    if (event.at("ph") != "M") {
      events.push_back(event);
    }
  }
  return events;
}

const json& EventOfLine(const std::vector<json>& events, int line) {
  for (const json& event : events) {
    if (event.at("args").at("line") == line) {
      return event;
    }
  }
  throw std::runtime_error("no event of line " + std::to_string(line));
}

TEST(TraceEventsTest, EachThreadIsANamedTrack) {
  const json trace = json::parse(transcript::TraceEvents(kSession));
  std::vector<std::pair<int, std::string>> names;
  for (const json& event : trace.at("traceEvents")) {
    if (event.at("ph") == "M" && event.at("name") == "thread_name") {
      names.emplace_back(event.at("tid"), event.at("args").at("name"));
    }
  }
  using Track = std::pair<int, std::string>;
  EXPECT_THAT(names, testing::ElementsAre(Track{0, "transcript"}, Track{1, "t1"}, Track{2, "t2"}));
}

TEST(TraceEventsTest, CallsAreSlicesWithTheirArgumentsAndResultsInTheOrderTheyBegan) {
  const std::vector<json> events = EventsOf(json::parse(transcript::TraceEvents(kSession)));
  const json& query = EventOfLine(events, 4);
  EXPECT_EQ(query.at("ph"), "X");
  EXPECT_EQ(query.at("name"), "engine1.QueryDeviceManager");
  EXPECT_EQ(query.at("tid"), 1);
  EXPECT_EQ(query.at("ts"), 130);
  EXPECT_EQ(query.at("args").at("arguments"), "0");
  EXPECT_EQ(query.at("args").at("outcome"), "audio1");
  EXPECT_EQ(query.at("args").at("answer"), "0");
  // Until the thread's next line, at most kLongestSlice: Create until QueryDeviceManager,
  // QueryDeviceManager cut at the longest, EnterChannel until the garbled line's stamp is not on t1.
  EXPECT_EQ(EventOfLine(events, 2).at("dur"), 30);
  EXPECT_EQ(query.at("dur"), transcript::kLongestSlice);
  EXPECT_EQ(EventOfLine(events, 3).at("dur"), 1);
  std::vector<int> lines;
  for (const json& event : events) {
    lines.push_back(event.at("args").at("line"));
  }
  EXPECT_THAT(lines, testing::ElementsAre(1, 2, 4, 3, 5, 6, 7, 8));
}

TEST(TraceEventsTest, EventsAreInstantsAndNotesAndUnreadableLinesGlobalMarkers) {
  const std::vector<json> events = EventsOf(json::parse(transcript::TraceEvents(kSession)));
  struct Case {
    int line;
    std::string name;
    std::string scope;
    int tid;
  };
  const Case cases[] = {
      {1, "header", "p", 0},          {5, "listener1.OnJoinChannelResult", "t", 2},
      {6, "comment", "p", 0},         {7, "tap dropped 3 lines here: its buffer was full", "g", 2},
      {8, "unreadable line", "g", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const json& event = EventOfLine(events, c.line);
    EXPECT_EQ(event.at("ph"), "i");
    EXPECT_EQ(event.at("name"), c.name);
    EXPECT_EQ(event.at("s"), c.scope);
    EXPECT_EQ(event.at("tid"), c.tid);
  }
  EXPECT_EQ(EventOfLine(events, 5).at("args").at("arguments"), "0, \"room\", 0");
  // A line without a stamp of its own sits at the latest stamp before it.
  EXPECT_EQ(EventOfLine(events, 6).at("ts"), 5400);
}

struct TextCase {
  const char* name;
  std::string bytes;
  std::string valid;  // as ValidUtf8 gives it, and as the trace holds it
};

void PrintTo(const TextCase& text, std::ostream* out) { *out << text.name; }

class TraceTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(TraceTextTest, IsValidUtf8InValidJson) {
  EXPECT_EQ(transcript::ValidUtf8(GetParam().bytes), GetParam().valid);
  const std::string line = "7 t1 !! " + GetParam().bytes;
  const std::string text = "# lumo-tap transcript 1 texts=clear\n" + line + "\n";
  const std::string trace = transcript::TraceEvents(text);
  for (const char c : trace) {
    ASSERT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n') << "a raw control byte in the JSON";
  }
  const json parsed = json::parse(trace);  // throws on invalid JSON or UTF-8
  const std::vector<json> events = EventsOf(parsed);
  EXPECT_EQ(EventOfLine(events, 2).at("args").at("text"), "7 t1 !! " + GetParam().valid);
}

const std::string kFffd = "\xef\xbf\xbd";

INSTANTIATE_TEST_SUITE_P(
    Texts, TraceTextTest,
    testing::Values(
        TextCase{"Plain", "plain \"quoted\" back\\slash", "plain \"quoted\" back\\slash"},
        TextCase{"ControlBytes", std::string("a\x01\tb\rc\x1f\x7f", 8), std::string("a\x01\tb\rc\x1f\x7f", 8)},
        TextCase{"Nul", std::string("a\0b", 3), std::string("a\0b", 3)},
        TextCase{"ValidUtf8", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        TextCase{"StrayBytes", "\xff\x80x", kFffd + kFffd + "x"}, TextCase{"CutSequence", "\xe2\x82", kFffd + kFffd},
        TextCase{"Overlong", "\xc0\xaf\xe0\x80\xaf", kFffd + kFffd + kFffd + kFffd + kFffd},
        TextCase{"Surrogate", "\xed\xa0\x80", kFffd + kFffd + kFffd},
        TextCase{"BeyondUnicode", "\xf4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd}),
    [](const testing::TestParamInfo<TextCase>& param) { return param.param.name; });

}  // namespace
