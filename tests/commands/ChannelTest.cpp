/*
 * Checks which engine calls the manager makes when a channel is joined or left, and what leaving
 * returns. Each test drives the manager and then compares the text lines from Calls() with the
 * expected sequence. Reading Calls() also empties the record, so a test can check several steps
 * one after another. Engine results are set by operation name through simengine::SetResult before
 * the manager is called.
 */
#include <cstdint>
#include <limits>
#include <string>

#include "tests/support/ManagerFixture.h"

namespace lumo_test {
namespace {

using tessaro::lumo::JoinInfo;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using ChannelTest = ManagerTest;

// Every field has a different value, so two swapped texts change the expected line. The quotation
// marks in textC exercise quoting as well.
JoinInfo SixTexts() {
  JoinInfo info;
  info.textA = "text A";
  info.textB = "text B";
  info.textC = "room \"7\"";
  info.textD = "text D";
  info.textE = "text E";
  info.number = 7;
  info.listItem = "item";
  return info;
}

// The EnterChannel line for `info`: texts in the engine's order B, C, A, E, D, the
// list item alone in list A, one empty text in list B, textC again as the channel.
std::string EnterChannelLine(const JoinInfo& info) {
  // The channel argument at the end repeats textC, so a join that passed another text there would
  // not match.
  return "engine1.EnterChannel({textB=" + Quoted(info.textB) + " textC=" + Quoted(info.textC) +
         " textA=" + Quoted(info.textA) + " textE=" + Quoted(info.textE) + " textD=" + Quoted(info.textD) +
         " zeros=yes listA=[" + Quoted(info.listItem) +
         "] listACount=1 listB=[\"\"] listBCount=1 number=" + std::to_string(info.number) + "}, " + Quoted(info.textC) +
         ")";
}

TEST_F(ChannelTest, JoinSetsLogLevelThenOptionsThenEntersWithTextsInEngineOrder) {
  InitManager();
  const JoinInfo info = SixTexts();

  manager->JoinChannel(info);

  EXPECT_THAT(Calls(), ElementsAre("OrvoEngine::SetLogLevel(3)", "engine1.SetJoinOptionA(1)",
                                   "engine1.SetJoinOptionB(1)", "engine1.SetJoinOptionC(0)", EnterChannelLine(info)));
}

TEST_F(ChannelTest, JoinAfterVerboseInitStillSetsLevelThreeFirst) {
  manager->Init("logs", 4);
  // Drops the lines recorded by Init, so that the front line below comes from the join.
  Calls();

  manager->JoinChannel(SixTexts());

  const auto calls = Calls();
  // Fatal, because front() on an empty list is undefined.
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "OrvoEngine::SetLogLevel(3)");
}

TEST_F(ChannelTest, JoinWithEmptyTextsHandsOnEmptyTexts) {
  InitManager();
  JoinInfo info;
  info.number = 12;

  manager->JoinChannel(info);

  // The four wildcards stand for the log level and the three join options, which other tests
  // check. Empty texts must still give one entry in each list.
  EXPECT_THAT(Calls(), ElementsAre(::testing::_, ::testing::_, ::testing::_, ::testing::_,
                                   "engine1.EnterChannel({textB=\"\" textC=\"\" textA=\"\" textE=\"\" textD=\"\" "
                                   "zeros=yes listA=[\"\"] listACount=1 listB=[\"\"] listBCount=1 number=12}, \"\")"));
}

class JoinNumberTest : public ChannelTest, public ::testing::WithParamInterface<std::int64_t> {};

TEST_P(JoinNumberTest, JoinPassesAllSixtyFourBitsOfNumber) {
  InitManager();
  JoinInfo info = SixTexts();
  info.number = GetParam();

  manager->JoinChannel(info);

  EXPECT_THAT(Calls(), ElementsAre(::testing::_, ::testing::_, ::testing::_, ::testing::_, EnterChannelLine(info)));
}

// The values lie at and beyond the 32-bit limits. Cut to 32 bits, 4294967296 + 5 would arrive as 5
// and 4294967295 as -1 if signed, so the printed number would differ.
INSTANTIATE_TEST_SUITE_P(Numbers, JoinNumberTest,
                         ::testing::Values(std::int64_t{-1}, std::int64_t{0}, std::int64_t{4294967295},
                                           std::int64_t{4294967296} + 5, std::numeric_limits<std::int64_t>::max(),
                                           std::numeric_limits<std::int64_t>::min()));

TEST_F(ChannelTest, JoinTwiceRepeatsWholeSequence) {
  InitManager();
  const JoinInfo info = SixTexts();
  // One matcher serves both joins, which shows that the second leaves nothing out.
  const auto join = ElementsAre("OrvoEngine::SetLogLevel(3)", "engine1.SetJoinOptionA(1)", "engine1.SetJoinOptionB(1)",
                                "engine1.SetJoinOptionC(0)", EnterChannelLine(info));

  manager->JoinChannel(info);
  EXPECT_THAT(Calls(), join);
  manager->JoinChannel(info);
  EXPECT_THAT(Calls(), join);
}

TEST_F(ChannelTest, JoinIgnoresEveryEngineResult) {
  InitManager();
  for (const char* operation : {"SetJoinOptionA", "SetJoinOptionB", "SetJoinOptionC", "EnterChannel"}) {
    // A failing option must neither stop the later ones nor keep the channel from being entered.
    simengine::SetResult(operation, -1);
  }
  const JoinInfo info = SixTexts();

  manager->JoinChannel(info);

  EXPECT_THAT(Calls(), ElementsAre("OrvoEngine::SetLogLevel(3)", "engine1.SetJoinOptionA(1)",
                                   "engine1.SetJoinOptionB(1)", "engine1.SetJoinOptionC(0)", EnterChannelLine(info)));
}

TEST_F(ChannelTest, BeforeInitJoinOnlySetsLogLevel) {
  manager->JoinChannel(SixTexts());

  // SetLogLevel is a static call and needs no engine object; the other calls do.
  EXPECT_THAT(Calls(), ElementsAre("OrvoEngine::SetLogLevel(3)"));
}

TEST_F(ChannelTest, LeaveEndsPreviewThenExitsAndReturnsExitResult) {
  InitManager();
  // -9 is not among the exit results below, so returning the preview's result by mistake would
  // show.
  simengine::SetResult("EndPreview", -9);

  for (const int result : {-4, 0, 6}) {
    simengine::SetResult("ExitChannel", result);
    EXPECT_EQ(manager->LeaveChannel(), result);
    EXPECT_THAT(Calls(), ElementsAre("engine1.EndPreview()", "engine1.ExitChannel()"));
  }
}

TEST_F(ChannelTest, BeforeInitLeaveAnswersMinusOneWithoutCall) {
  // -1 is the manager's own answer here, as no engine call is recorded.
  EXPECT_EQ(manager->LeaveChannel(), -1);
  EXPECT_THAT(Calls(), IsEmpty());
}

}  // namespace
}  // namespace lumo_test
