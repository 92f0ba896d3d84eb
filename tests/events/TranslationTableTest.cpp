// Which host operation each engine callback reaches, with which arguments in which
// order, and which callbacks reach none.
#include <chrono>
#include <memory>

#include "events/QueuedListener.h"
#include "tests/events/RelayFixture.h"

namespace lumo_test {
namespace {

using OrvoRTCSdk::EngineEventEntry;
using OrvoRTCSdk::EngineEventRecordA;
using OrvoRTCSdk::EngineEventRecordB;
using OrvoRTCSdk::EngineEventRecordC;
using OrvoRTCSdk::EngineTextEventRecordA;
using OrvoRTCSdk::EngineTextEventRecordB;
using OrvoRTCSdk::OrvoEnginePublishState;
using OrvoRTCSdk::OrvoEngineSubscribeState;
using OrvoRTCSdk::String;

// Every number distinct across the table, so that a swapped or misrouted argument
// shows; texts null and not, with bytes above 127.
const EventCase kEngineOrder[] = {
    {"JoinChannelResult",
     [](Engine& e) { e.OnJoinChannelResult(-1, "room\xe9", 7); },
     {R"(OnJoinChannelResult(-1, "room\xe9", 7))"}},
    {"IgnoredEventA", [](Engine& e) { e.OnIgnoredEventA(21, 22); }, {}},
    {"TextValueEventB", [](Engine& e) { e.OnTextValueEventB("tvb", -31); }, {R"(OnTextValueEventB("tvb", -31))"}},
    {"ScreenSharePublishStateChanged",
     [](Engine& e) {
       // The 250 is not passed on: the host hears the two states and the text. The states differ,
       // so a swap would show as 3, 1.
       e.OnScreenSharePublishStateChanged(OrvoEnginePublishState{1}, OrvoEnginePublishState{3}, 250, "share\xff");
     },
     {R"(OnScreenSharePublishStateChanged(1, 3, "share\xff"))"}},
    {"TextTwoValuesEventA",
     [](Engine& e) { e.OnTextTwoValuesEventA("t2a", 51, -52); },
     {R"(OnTextTwoValuesEventA("t2a", 51, -52))"}},
    {"VideoSubscribeStateChanged",
     [](Engine& e) {
       // Every argument is valid here, so the silence cannot be put down to a null text, which is
       // what drops OnUserValueEventA in kTextRules.
       e.OnVideoSubscribeStateChanged("user", OrvoEngineSubscribeState{1}, OrvoEngineSubscribeState{3}, 61, "chan");
     },
     {}},
    {"TextTwoValuesEventB",
     [](Engine& e) { e.OnTextTwoValuesEventB(nullptr, 71, 72); },
     {R"(OnTextTwoValuesEventB("", 71, 72))"}},
    {"ValueEvent", [](Engine& e) { e.OnValueEvent(-81); }, {"OnValueEvent(-81)"}},
    {"ValueTextEventA", [](Engine& e) { e.OnValueTextEventA(91, "vta\x80"); }, {R"(OnValueTextEventA(91, "vta\x80"))"}},
    {"ValueTextEventB", [](Engine& e) { e.OnValueTextEventB(-101, nullptr); }, {R"(OnValueTextEventB(-101, ""))"}},
    {"SignalEventA", [](Engine& e) { e.OnSignalEventA(); }, {"OnSignalEventA()"}},
    {"SignalEventB", [](Engine& e) { e.OnSignalEventB(); }, {"OnSignalEventB()"}},
    {"TextFourValuesEvent",
     [](Engine& e) { e.OnTextFourValuesEvent("four", 131, -132, 133, 134); },
     {R"(OnTextFourValuesEvent("four", 131, -132, 133, 134))"}},
    {"ThreeValuesEvent",
     [](Engine& e) { e.OnThreeValuesEvent(141, 142, -143); },
     {"OnThreeValuesEvent(141, 142, -143)"}},
    {"SignalEventC", [](Engine& e) { e.OnSignalEventC(); }, {"OnSignalEventC()"}},
    {"SignalEventD", [](Engine& e) { e.OnSignalEventD(); }, {"OnSignalEventD()"}},
    {"SignalEventE", [](Engine& e) { e.OnSignalEventE(); }, {"OnSignalEventE()"}},
    {"TwoValuesEvent", [](Engine& e) { e.OnTwoValuesEvent(-181, 182); }, {"OnTwoValuesEvent(-181, 182)"}},
    {"UserValueEventA",
     [](Engine& e) { e.OnUserValueEventA("user\xc3\xa4", 191); },
     {R"(OnUserValueEventA("user\xc3\xa4", 191))"}},
    {"UserValueEventB", [](Engine& e) { e.OnUserValueEventB("userB", -201); }, {R"(OnUserValueEventB("userB", -201))"}},
    {"EntryListEvent",
     [](Engine& e) {
       // The array lives on this lambda's stack and is gone once fire returns. The queued test
       // dispatches after that, so the entries and their texts must have been copied by then. The
       // second field reaches the host as a bool, 1 as true and 0 as false, and the empty braces
       // in the middle have no counterpart in the expected call.
       const EngineEventEntry entries[] = {{String("e1"), 1, {}, 211, -212}, {String("e2\xfe"), 0, {}, -213, 214}};
       e.OnEntryListEvent(entries, 2, 215);
     },
     {R"(OnEntryListEvent([{"e1", true, 211, -212}, {"e2\xfe", false, -213, 214}], 215))"}},
    {"TextEvent", [](Engine& e) { e.OnTextEvent("text\xc0"); }, {R"(OnTextEvent("text\xc0"))"}},
    {"RecordEventA",
     [](Engine& e) {
       EngineEventRecordA record{};
       // Runs from 231 at k = 0 to 260 at k = 29, so a word lost, repeated or moved changes the
       // expected list.
       for (int k = 0; k < 30; ++k) {
         record.words[k] = 231 + k;
       }
       e.OnRecordEventA(record);
     },
     {"OnRecordEventA({231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249, "
      "250, 251, 252, 253, 254, 255, 256, 257, 258, 259, 260})"}},
    {"RecordEventB",
     [](Engine& e) {
       e.OnRecordEventB(EngineEventRecordB{{-271, 272, 273, 274}});
     },
     {"OnRecordEventB({-271, 272, 273, 274})"}},
    {"TextRecordEventA",
     [](Engine& e) {
       // The text gets through but the numbers do not: 1 to 6 go in and the host hears six zeros.
       // They start non-zero so that a translation that copied them would fail here.
       e.OnTextRecordEventA(EngineTextEventRecordA{"tra", {1, 2, 3, 4, 5, 6}});
     },
     {R"(OnTextRecordEventA({"tra", 0, 0, 0, 0, 0, 0}))"}},
    {"RecordEventC",
     [](Engine& e) {
       e.OnRecordEventC(EngineEventRecordC{{291, 292, -293, 294, 295}});
     },
     {"OnRecordEventC({291, 292, -293, 294, 295})"}},
    {"TextRecordEventB",
     [](Engine& e) {
       e.OnTextRecordEventB(EngineTextEventRecordB{"trb\xaa", {1, 2, 3, 4, 5, 6, 7}});
     },
     {R"(OnTextRecordEventB({"trb\xaa", 0, 0, 0, 0, 0, 0, 0}))"}},
    {"IgnoredEventB", [](Engine& e) { e.OnIgnoredEventB(311, 312, 313); }, {}},
    {"TextTwoValuesEventC",
     [](Engine& e) { e.OnTextTwoValuesEventC("t2c", -321, 322); },
     {R"(OnTextTwoValuesEventC("t2c", -321, 322))"}},
    {"TextValueEventA", [](Engine& e) { e.OnTextValueEventA("tva", 331); }, {R"(OnTextValueEventA("tva", 331))"}},
};

// A sample of the callbacks left to the listener base: the host hears none of them.
const EventCase kLeftToBase[] = {
    {"LeaveChannelResult",
     [](Engine& e) {
       e.OnLeaveChannelResult(0, OrvoRTCSdk::OrvoEngineStats{1, 2, 3, 4});
     },
     {}},
    {"RemoteVideoChanged",
     [](Engine& e) {
       e.OnRemoteVideoChanged("user", OrvoRTCSdk::OrvoEngineVideoTrack::kCamera,
                              OrvoRTCSdk::OrvoEngineVideoState::kDecoding, OrvoRTCSdk::OrvoEngineVideoReason::kNetwork);
     },
     {}},
    {"AudioPublishStateChanged",
     [](Engine& e) { e.OnAudioPublishStateChanged(OrvoEnginePublishState{1}, OrvoEnginePublishState{2}, 3, "c"); },
     {}},
    {"FirstVideoFrameReceived",
     [](Engine& e) { e.OnFirstVideoFrameReceived("user", OrvoRTCSdk::OrvoEngineVideoTrack::kScreenShare, 5); },
     {}},
    {"ChannelRelayStateChanged", [](Engine& e) { e.OnChannelRelayStateChanged(1, 2, "c"); }, {}},
};

// The three text rules at their edges.
const EventCase kTextRules[] = {
    {"EmptyForNullJoinChannelResult",
     [](Engine& e) { e.OnJoinChannelResult(5, nullptr, 6); },
     {R"(OnJoinChannelResult(5, "", 6))"}},
    {"EmptyForNullScreenSharePublishState",
     [](Engine& e) {
       // A null text does not silence this event as it does OnUserValueEventA; it arrives as empty
       // text. The 9 is dropped, like the 250 in the main table.
       e.OnScreenSharePublishStateChanged(OrvoEnginePublishState{2}, OrvoEnginePublishState{0}, 9, nullptr);
     },
     {R"(OnScreenSharePublishStateChanged(2, 0, ""))"}},
    {"OptionalNullTextEvent", [](Engine& e) { e.OnTextEvent(nullptr); }, {R"(OnTextEvent(""))"}},
    {"OptionalEmptyTextEvent", [](Engine& e) { e.OnTextEvent(""); }, {R"(OnTextEvent(""))"}},
    {"RequiredNullUserValueEventA", [](Engine& e) { e.OnUserValueEventA(nullptr, 1); }, {}},
    {"RequiredNullUserValueEventB", [](Engine& e) { e.OnUserValueEventB(nullptr, 2); }, {}},
    {"RequiredEmptyUserValueEventA", [](Engine& e) { e.OnUserValueEventA("", 3); }, {R"(OnUserValueEventA("", 3))"}},
    {"RequiredEmptyUserValueEventB", [](Engine& e) { e.OnUserValueEventB("", 4); }, {R"(OnUserValueEventB("", 4))"}},
    {"TextEndsAtFirstNul", [](Engine& e) { e.OnTextEvent("ab\0cd"); }, {R"(OnTextEvent("ab"))"}},
    {"TextKeepsEveryByteAbove127",
     [](Engine& e) { e.OnTextValueEventA("\x7f\x80\xbf\xc3\xa9\xff", 8); },
     {R"(OnTextValueEventA("\x7f\x80\xbf\xc3\xa9\xff", 8))"}},
};

// Runs the tests below once per table row. The fixture base is already a googletest fixture, so
// the row comes in through WithParamInterface; TestWithParam would add a second testing::Test
// base.
class TranslationTest : public RelayTest, public ::testing::WithParamInterface<EventCase> {};

// Compares the whole list of recorded calls, so an extra call fails as surely as a wrong argument,
// and a row with an empty list demands silence. Nothing waits between firing and checking: with a
// plain listener the host call has to be made before the callback returns.
TEST_P(TranslationTest, ReachesItsHostOperationWithArgumentsInOrder) {
  manager->SetListener(host);
  GetParam().fire(EngineCalls());
  EXPECT_EQ(host->TakeCalls(), GetParam().heard);
}

// Fires the event in three states: no listener yet, one set and then cleared with null, and one
// whose owner has let go of it. At none of these moments is host the listener in force, so one
// check at the end covers them: a call recorded there would mean a stale listener was used.
TEST_P(TranslationTest, IsDroppedWithoutLiveListener) {
  GetParam().fire(EngineCalls());  // never set

  manager->SetListener(host);
  manager->SetListener(nullptr);
  GetParam().fire(EngineCalls());

  auto gone = std::make_shared<RecordingListener>();
  manager->SetListener(gone);
  gone.reset();
  GetParam().fire(EngineCalls());

  EXPECT_TRUE(host->TakeCalls().empty());
}

// Queued delivery: nothing on the engine's thread, the same call on the host's.
TEST_P(TranslationTest, ReachesItsHostOperationUnchangedThroughTheQueue) {
  auto queued = std::make_shared<tessaro::lumo::QueuedListener>(host);
  manager->SetListener(queued);
  GetParam().fire(EngineCalls());
  // Has to come before Dispatch: afterwards host has its call either way, and a direct call could
  // not be told from a queued one.
  EXPECT_TRUE(host->Calls().empty());
  const auto result = queued->Dispatch(8, std::chrono::milliseconds(0));
  // A row the host hears has one line and so counts as one delivery. A row such as IgnoredEventA
  // must give 0: a dropped event may not pass through the queue as an empty delivery.
  EXPECT_EQ(result.delivered, static_cast<int>(GetParam().heard.size()));
  EXPECT_EQ(host->TakeCalls(), GetParam().heard);
}

TEST_P(TranslationTest, TouchesNoEngineObject) {
  // Init comes first so that there is an engine whose calls would be logged; without one an empty
  // log would prove nothing. InitManager leaves the log empty, so whatever Calls() returns was
  // caused by the event.
  InitManager();
  manager->SetListener(host);
  GetParam().fire(EngineCalls());
  EXPECT_TRUE(Calls().empty());
}

// CaseName makes the name field the last part of the test name, as in
// EngineOrder/TranslationTest.TouchesNoEngineObject/TextEvent. Googletest needs it to be unique
// within the table and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(EngineOrder, TranslationTest, ::testing::ValuesIn(kEngineOrder), CaseName<EventCase>);
INSTANTIATE_TEST_SUITE_P(LeftToBase, TranslationTest, ::testing::ValuesIn(kLeftToBase), CaseName<EventCase>);
INSTANTIATE_TEST_SUITE_P(TextRules, TranslationTest, ::testing::ValuesIn(kTextRules), CaseName<EventCase>);

}  // namespace
}  // namespace lumo_test
