// The stand-in answering from a transcript: recorded answers, events fired at
// their places from the recorded number of threads, differences named by line,
// and bad transcripts refused at their first bad line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/OrvoEngine.h"
#include "simengine/SimControl.h"

namespace {

using OrvoRTCSdk::OrvoEngine;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Records each event with the thread it arrived on.
class ThreadListener final : public OrvoRTCSdk::OrvoEngineEventListener {
 public:
  void OnJoinChannelResult(int result, const char* channel, int elapsed) override {
    Note("join " + std::to_string(result) + " " + channel + " " + std::to_string(elapsed));
  }
  void OnUserValueEventA(const char* userId, int a) override {
    Note("user " + std::string(userId) + " " + std::to_string(a));
  }
  void OnTextRecordEventA(const OrvoRTCSdk::EngineTextEventRecordA& record) override {
    Note("record " + std::string(record.text) + " " + std::to_string(record.values[5]));
  }
  void OnEntryListEvent(const OrvoRTCSdk::EngineEventEntry* entries, int count, int a) override {
    Note("entries " + std::to_string(count) + " " + entries[1].text.c_str() + " " + std::to_string(entries[1].value2) +
         " " + std::to_string(a));
  }
  void OnLeaveChannelResult(int result, OrvoRTCSdk::OrvoEngineStats stats) override {
    Note("leave " + std::to_string(result) + " " +
         std::to_string(stats.duration + stats.txBytes + stats.rxBytes + stats.users));
  }
  void* DeletingDestructorSlot(unsigned /*flags*/) override { return this; }

  // Returns a copy made under the lock, so the caller can compare it without holding off the
  // threads that deliver events.
  std::vector<std::string> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // The thread at index i delivered the event at index i of events().
  std::vector<std::thread::id> threads() {
    std::lock_guard lock(mutex_);
    return threads_;
  }

 private:
  // Both vectors grow under one lock. Taking it twice would let events from two threads interleave
  // and break the pairing by index.
  void Note(std::string event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    threads_.push_back(std::this_thread::get_id());
  }

  std::mutex mutex_;
  std::vector<std::string> events_;
  std::vector<std::thread::id> threads_;
};

constexpr const char* kSession =
    "# lumo-tap transcript 1 texts=clear\n"
    "10 t1 OrvoEngine::Create(\"{}\") -> engine1\n"
    "20 t1 engine1.SetEngineEventListener(0x1234) = 0\n"
    "30 t1 engine1.QueryDeviceManager(0) -> audio1 = 5\n"
    "40 t1 audio1.GetRecordingDeviceList() -> devices1\n"
    "50 t1 devices1.GetCount() -> 2\n"
    "60 t1 devices1.GetItem(1) = {\"mic-2\", \"Headset \\\"B\\\"\"}\n"
    "70 t1 devices1.Release()\n"
    "80 t1 audio1.GetActiveRecordingDevice() = \"mic-2\"\n"
    "90 t1 engine1.BeginPreview() = 7\n"
    "100 t2 listener1.OnJoinChannelResult(3, \"room\", 9)\n"
    "110 t3 listener1.OnUserValueEventA(\"remote\", 4)\n"
    "120 t2 listener1.OnTextRecordEventA({text=\"r\" values=[1, 2, 3, 4, 5, 6]})\n"
    "130 t3 listener1.OnEntryListEvent([{text=\"a\" flag=1 value1=2 value2=3}, {text=\"b\" flag=0 value1=4 value2=5}], "
    "2, 6)\n"
    "140 t1 engine1.EndPreview() = -2\n"
    "150 t1 OrvoEngineEventListener::OnTextEvent(\"ignored: the base's own\")\n";

class ReplayTest : public ::testing::Test {
 protected:
  ReplayTest() { simengine::Reset(); }
  // A failed ASSERT leaves a test with its replay still running, so it is ended here before the
  // reset. After a test that already finished it, the extra call only answers "replay: none
  // running".
  ~ReplayTest() override {
    simengine::FinishReplay();
    simengine::Reset();
  }
};

// Makes the recorded calls in the recorded order, with the same arguments except for the
// listener's address. That address differs from the recorded 0x1234 and yet counts as no
// difference.
TEST_F(ReplayTest, AnswersEveryCallAsRecordedAndFiresEventsFromTheRecordedThreads) {
  ASSERT_EQ(simengine::StartReplay(kSession), std::nullopt);
  ThreadListener listener;
  OrvoEngine* engine = OrvoEngine::Create("{}");
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->SetEngineEventListener(&listener), 0);
  void* manager = nullptr;
  // One line carries two answers: "-> audio1" fills the out-parameter and "= 5" is the return
  // value.
  EXPECT_EQ(engine->QueryDeviceManager(0, &manager), 5);
  auto* audio = static_cast<OrvoRTCSdk::IOrvoEngineAudioDeviceManager*>(manager);
  ASSERT_NE(audio, nullptr);
  OrvoRTCSdk::DeviceList* list = audio->GetRecordingDeviceList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetCount(), 2);
  const OrvoRTCSdk::EngineListItem item = list->GetItem(1);
  EXPECT_STREQ(item.first.c_str(), "mic-2");
  // The transcript's escaped quotes come back as plain ones.
  EXPECT_STREQ(item.second.c_str(), "Headset \"B\"");
  list->Release();
  EXPECT_STREQ(audio->GetActiveRecordingDevice().c_str(), "mic-2");
  EXPECT_EQ(engine->BeginPreview(), 7);
  // The events recorded between BeginPreview and EndPreview are all fired first.
  EXPECT_EQ(engine->EndPreview(), -2);

  EXPECT_THAT(simengine::FinishReplay(), ElementsAre("replay: 0 differences"));
  // The order holds across threads: t2, t3, t2, t3, just as the lines stand in kSession.
  EXPECT_THAT(listener.events(), ElementsAre("join 3 room 9", "user remote 4", "record r 6", "entries 2 b 5 6"));
  const std::vector<std::thread::id> threads = listener.threads();
  ASSERT_EQ(threads.size(), 4u);
  EXPECT_EQ(threads[0], threads[2]);  // t2
  EXPECT_EQ(threads[1], threads[3]);  // t3
  EXPECT_NE(threads[0], threads[1]);
  // Events must not arrive on the thread that makes the calls, as they were recorded on threads
  // other than t1.
  EXPECT_NE(threads[0], std::this_thread::get_id());
}

// The tap records OnLeaveChannelResult with its result only, the stats being the
// engine's record; a transcript with the stats written out replays too.
TEST_F(ReplayTest, AnEventWithOnlyItsKnownArgumentsFiresWithTheEnginesRecordZeroed) {
  ASSERT_EQ(simengine::StartReplay("# lumo-tap transcript 1 texts=clear\n"
                                   "10 t1 OrvoEngine::Create(\"{}\") -> engine1\n"
                                   "20 t1 engine1.SetEngineEventListener(0x1234) = 0\n"
                                   "25 t1 engine1.BeginPreview() = 0\n"
                                   "30 t2 listener1.OnLeaveChannelResult(8)\n"
                                   "40 t2 listener1.OnLeaveChannelResult(9, {duration=1 txBytes=2 rxBytes=3 users=4})\n"
                                   "50 t1 engine1.EndPreview() = 0\n"),
            std::nullopt);
  ThreadListener listener;
  OrvoEngine* engine = OrvoEngine::Create("{}");
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->SetEngineEventListener(&listener), 0);
  EXPECT_EQ(engine->BeginPreview(), 0);
  EXPECT_EQ(engine->EndPreview(), 0);  // the events between the two are fired first
  EXPECT_THAT(simengine::FinishReplay(), ElementsAre("replay: 0 differences"));
  EXPECT_THAT(listener.events(), ElementsAre("leave 8 0", "leave 9 10"));
}

TEST_F(ReplayTest, NamesEachDifferenceByItsLine) {
  ASSERT_EQ(simengine::StartReplay(kSession), std::nullopt);
  ThreadListener listener;
  OrvoEngine* engine = OrvoEngine::Create("{\"other\": 1}");
  engine->SetEngineEventListener(&listener);
  void* manager = nullptr;
  engine->QueryDeviceManager(0, &manager);
  // GetRecordingDeviceList ... GetActiveRecordingDevice are never made.
  EXPECT_EQ(engine->BeginPreview(), 7);
  EXPECT_EQ(engine->EndPreview(), -2);
  engine->ExitChannel();  // beyond the transcript

  const std::vector<std::string> report = simengine::FinishReplay();
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report.front(),
            "line 2: recorded OrvoEngine::Create(\"{}\") -> engine1, the library called "
            "OrvoEngine::Create(\"{\\\"other\\\": 1}\")");
  EXPECT_THAT(report,
              ::testing::Contains("line 5: recorded audio1.GetRecordingDeviceList() -> devices1, never called"));
  EXPECT_THAT(report, ::testing::Contains("after the transcript's end, the library called engine1.ExitChannel()"));
  // The last entry is the total, hence size() - 1. The number itself is left open here.
  EXPECT_EQ(report.back(), "replay: " + std::to_string(report.size() - 1) + " differences");
}

// Stopping early gives one entry for the first line not reached, not one for each line left.
// "Never called", in the test above, is for a line that a later call skipped.
TEST_F(ReplayTest, ReportsRecordedCallsNeverReached) {
  ASSERT_EQ(simengine::StartReplay(kSession), std::nullopt);
  ASSERT_NE(OrvoEngine::Create("{}"), nullptr);
  const std::vector<std::string> report = simengine::FinishReplay();
  EXPECT_THAT(report, ElementsAre("line 3: recorded engine1.SetEngineEventListener(0x1234), never reached (13 "
                                  "recorded lines left)",
                                  "replay: 1 differences"));
}

// In #2:3e2ba9f2 the 2 is the text's length. "bc" and "bb" are equally long, so only the part
// after the colon can tell them apart.
TEST_F(ReplayTest, HashedJoinTextsAreComparedHashed) {
  // Recorded from textB "bc"; the library now sends "bb". Both stay hashed.
  const std::string transcript =
      "# lumo-tap transcript 1 texts=hashed\n"
      "1 t1 OrvoEngine::Create(\"{}\") -> engine1\n"
      "2 t1 engine1.EnterChannel({textB=#2:3e2ba9f2 textC=null textA=#0:811c9dc5 textE=#1:e00c22e0 textD=null "
      "zeros=yes listA=[#1:e40c292c] listACount=1 listB=[] listBCount=0 number=-1}, \"room\") = 3\n";
  ASSERT_EQ(simengine::StartReplay(transcript), std::nullopt);
  OrvoEngine* engine = OrvoEngine::Create("{}");
  const char* listA[] = {"a"};
  const char* listB[] = {nullptr};
  // The braces leave textC and textD null and listBCount 0, as recorded. With textB the only field
  // that differs, the report holds exactly one difference.
  OrvoRTCSdk::EngineJoinInfo info{};
  info.textB = "bb";
  info.textA = "";
  info.textE = "e";
  info.listA = listA;
  info.listACount = 1;
  info.listB = listB;
  info.number = -1;
  EXPECT_EQ(engine->EnterChannel(info, "room"), 3);
  const std::vector<std::string> report = simengine::FinishReplay();
  ASSERT_THAT(report, ElementsAre(HasSubstr("line 3: recorded engine1.EnterChannel("), "replay: 1 differences"));
  EXPECT_THAT(report.front(), HasSubstr("the library called engine1.EnterChannel({textB=#2:3f2bab85 textC=null"));
  // The report may name the differing text by its hash only, never in clear.
  EXPECT_THAT(report.front(), ::testing::Not(HasSubstr("\"bb\"")));
}

struct BadTranscript {
  // Also becomes the end of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  std::string text;
  const char* reason;  // the start of StartReplay's answer
};

const BadTranscript kBadTranscripts[] = {
    {"Empty", "", "line 1: empty transcript"},
    {"NotATranscript", "hello\n", "line 1: not a transcript"},
    {"OtherVersion", "# lumo-tap transcript 2 texts=hashed\n", "line 1: transcript format '2 texts=hashed'"},
    {"Truncated", std::string(kSession).substr(0, 120), "line 3: truncated (no end of line)"},
    {"NoTime", "# lumo-tap transcript 1 texts=clear\nOrvoEngine::Create(\"{}\") -> engine1\n",
     "line 2: expected '<microseconds> t<thread> <call>'"},
    {"UnclosedCall", "# lumo-tap transcript 1 texts=clear\n1 t1 OrvoEngine::Create(\"{}\" -> engine1\n",
     "line 2: expected a call"},
    {"TextAfterCall", "# lumo-tap transcript 1 texts=clear\n1 t1 engine1.BeginPreview() 0\n",
     "line 2: unexpected text after the call"},
    {"BadAnswer", "# lumo-tap transcript 1 texts=clear\n1 t1 engine1.BeginPreview() = zero\n", "line 2: bad answer"},
    {"EventOfEngineNeverCreated",
     "# lumo-tap transcript 1 texts=clear\n1 t1 OrvoEngine::Create(\"{}\") -> engine1\n"
     "2 t2 listener2.OnValueEvent(1)\n",
     "line 3: event on listener2, but engine2 was never created"},
    {"UnknownEvent",
     "# lumo-tap transcript 1 texts=clear\n1 t1 OrvoEngine::Create(\"{}\") -> engine1\n2 t2 listener1.OnNothing(1)\n",
     "line 3: no listener callback is named OnNothing"},
    {"EventArgumentOfWrongKind",
     "# lumo-tap transcript 1 texts=clear\n1 t1 OrvoEngine::Create(\"{}\") -> engine1\n"
     "2 t2 listener1.OnJoinChannelResult(\"0\", \"room\", 0)\n",
     "line 3: argument 1 cannot be read"},
    {"EventArgumentMissing",
     "# lumo-tap transcript 1 texts=clear\n1 t1 OrvoEngine::Create(\"{}\") -> engine1\n"
     "2 t2 listener1.OnJoinChannelResult(0, \"room\")\n",
     "line 3: takes 3 arguments, the line has 2"},
    {"NestedTooDeep",
     "# lumo-tap transcript 1 texts=clear\n1 t1 OrvoEngine::Create(\"{}\") -> engine1\n2 t2 listener1.OnRecordEventB(" +
         std::string(20, '[') + std::string(20, ']') + ")\n",
     "line 3: values nested deeper than 16"},
    {"DroppedLines",
     "# lumo-tap transcript 1 texts=clear\n1 t1 OrvoEngine::Create(\"{}\") -> engine1\n"
     "2 t3 !! tap dropped 4 lines here: its buffer was full\n",
     "line 3: the tap noted '!! tap dropped 4 lines here"},
};

// By name: GoogleTest would otherwise print the struct's bytes, padding included.
void PrintTo(const BadTranscript& transcript, std::ostream* out) { *out << transcript.name; }

class BadTranscriptTest : public ::testing::TestWithParam<BadTranscript> {};

TEST_P(BadTranscriptTest, IsRefusedAtItsFirstBadLine) {
  // An empty optional means the transcript was accepted, so this is asserted before the reason is
  // read.
  const std::optional<std::string> refused = simengine::StartReplay(GetParam().text);
  ASSERT_TRUE(refused.has_value());
  EXPECT_THAT(*refused, ::testing::StartsWith(GetParam().reason));
  // Nothing runs: the stand-in answers as configured.
  EXPECT_THAT(simengine::FinishReplay(), ElementsAre("replay: none running"));
}

// Names each case after its entry, as in
// Transcripts/BadTranscriptTest.IsRefusedAtItsFirstBadLine/Truncated, rather than by its index.
INSTANTIATE_TEST_SUITE_P(Transcripts, BadTranscriptTest, ::testing::ValuesIn(kBadTranscripts),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
