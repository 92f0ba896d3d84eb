// How the stand-in engine writes arguments and records into its trace lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "simengine/SimControl.h"
#include "tests/support/ManagerFixture.h"

namespace {

using OrvoRTCSdk::OrvoEngine;
using ::testing::ElementsAre;

// Fixes the exact wording of trace lines: each test calls the engine with chosen arguments and
// compares the complete lines. TakeTrace() also empties the trace, so a loop or a later step sees
// only the calls made since the last take. The fixture resets the shared state, creates engine1
// and drops the line of that creation. The last test needs no engine and checks how the String
// type copies and assigns its text.
class TraceFormatTest : public ::testing::Test {
 protected:
  TraceFormatTest() {
    simengine::Reset();
    engine = OrvoEngine::Create("{}");
    simengine::TakeTrace();
  }
  ~TraceFormatTest() override { simengine::Reset(); }

  OrvoEngine* engine = nullptr;
};

TEST_F(TraceFormatTest, TextsAreQuotedWithEscapesAndNullIsWrittenNull) {
  // Printable ASCII, from space to "~", stays as it is, except that a quote or backslash gets a
  // backslash before it. The other bytes become \x and two lowercase hex digits, so a newline is
  // \x0a and a two-byte UTF-8 character gives two escapes. Null has no quotes, which keeps it
  // apart from the text "null".
  const struct {
    const char* text;
    std::string written;
  } cases[] = {
      {"logs", R"("logs")"},     {"", R"("")"},
      {"a\"b", R"("a\"b")"},     {"a\\b", R"("a\\b")"},
      {" ~", R"(" ~")"},         {"\x1f\x7f", R"("\x1f\x7f")"},
      {"\n\t", R"("\x0a\x09")"}, {"\xc3\xa9", R"("\xc3\xa9")"},
      {nullptr, "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    OrvoEngine::SetLogDirPath(c.text);
    EXPECT_THAT(simengine::TakeTrace(), ElementsAre("OrvoEngine::SetLogDirPath(" + c.written + ")"));
    if (c.text != nullptr) {
      EXPECT_EQ(lumo_test::Quoted(c.text), c.written);  // the tests' helper agrees
    }
  }
}

TEST_F(TraceFormatTest, PointersAreLowercaseHexOnEveryPlatform) {
  // What printf's %p writes is left to each C library, so expected lines could not be shared
  // between platforms if the trace relied on it.
  EXPECT_EQ(simengine::FormatPointer(nullptr), "0x0");
  EXPECT_EQ(simengine::FormatPointer(reinterpret_cast<const void*>(std::uintptr_t{0xABCDEF})), "0xabcdef");
}

TEST_F(TraceFormatTest, ViewRecordListsTheNonZeroReservedWords) {
  const struct {
    std::function<void(OrvoRTCSdk::EngineViewInfo&)> change;
    std::string zeros;
  } cases[] = {
      {[](auto&) {}, "zeros=yes"},
      {[](auto& view) { view.filler[1] = 9; }, "zeros=yes"},  // the filler carries nothing
      {[](auto& view) { view.reserved0 = 5; }, "zeros=no(reserved0=5)"},
      {[](auto& view) {
         view.reserved1[0] = 1;
         view.reserved1[6] = -1;
         view.reserved2 = 7;
       },
       "zeros=no(reserved1[0]=1 reserved1[6]=-1 reserved2=7)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zeros);
    // Value-initialised, so the words a case does not change are zero and only its own changes can
    // appear after "zeros=no".
    OrvoRTCSdk::EngineViewInfo view{};
    view.viewHandle = reinterpret_cast<void*>(std::uintptr_t{0x10});
    view.displayMode = 2;
    view.enableFlag = 1;
    c.change(view);
    engine->SetupLocalView(view, OrvoRTCSdk::OrvoEngineVideoTrack::kCamera);
    engine->SetupRemoteView(view, "u", OrvoRTCSdk::OrvoEngineVideoTrack::kScreenShare);
    // Both calls must write the same record. The track follows as its number: 1 for kCamera, 2 for
    // kScreenShare.
    const std::string record = "{viewHandle=0x10 displayMode=2 enableFlag=1 " + c.zeros + "}";
    EXPECT_THAT(simengine::TakeTrace(), ElementsAre("engine1.SetupLocalView(" + record + ", 1)",
                                                    "engine1.SetupRemoteView(" + record + ", \"u\", 2)"));
  }
}

TEST_F(TraceFormatTest, EncodingRecordListsTheNonZeroReservedWords) {
  engine->SetVideoEncoding({1280, 720, 30, 512, {0, 0, 0}});
  // Only the third reserved word is set, so only it is listed, with its index counted from 0.
  engine->SetVideoEncoding({480, 360, 15, 512, {0, 0, 3}});
  EXPECT_THAT(simengine::TakeTrace(),
              ElementsAre("engine1.SetVideoEncoding({width=1280 height=720 frameRate=30 bitRate=512 zeros=yes})",
                          "engine1.SetVideoEncoding({width=480 height=360 frameRate=15 bitRate=512 "
                          "zeros=no(reserved[2]=3)})"));
}

TEST_F(TraceFormatTest, JoinRecordShowsTextsInRecordOrderAndExactlyCountListElements) {
  // The counts used below are 1 and then 2, so the third element would show up only if the count
  // were ignored.
  const char* listA[] = {"item", "second", "never read"};
  const char* listB[] = {""};
  OrvoRTCSdk::EngineJoinInfo info{};
  // Set by name because the record's order is B, C, A, E, D. Each text is its own letter, so two
  // swapped fields would show in the line.
  info.textB = "b";
  info.textC = "c";
  info.textA = "a";
  info.textE = nullptr;
  info.textD = "d";
  info.listA = listA;
  info.listACount = 1;
  info.listB = listB;
  info.listBCount = 1;
  info.number = -1;
  engine->EnterChannel(info, "c");

  info.reserved1 = 4;
  info.listACount = 2;
  // A null list is written as null, whereas listB above, holding one empty text, was written as
  // [""].
  info.listB = nullptr;
  info.listBCount = 0;
  // The digits without the sign, 9223372036854775808, are one more than the largest int64, so
  // writing the number by negating it first would overflow.
  info.number = std::numeric_limits<std::int64_t>::min();
  engine->EnterChannel(info, nullptr);

  EXPECT_THAT(simengine::TakeTrace(),
              ElementsAre("engine1.EnterChannel({textB=\"b\" textC=\"c\" textA=\"a\" textE=null textD=\"d\" zeros=yes "
                          "listA=[\"item\"] listACount=1 listB=[\"\"] listBCount=1 number=-1}, \"c\")",
                          "engine1.EnterChannel({textB=\"b\" textC=\"c\" textA=\"a\" textE=null textD=\"d\" "
                          "zeros=no(reserved1=4) listA=[\"item\", \"second\"] listACount=2 listB=null listBCount=0 "
                          "number=-9223372036854775808}, null)"));
}

TEST_F(TraceFormatTest, ShareRegionShowsFlagByteAndFloatsExactly) {
  // A float holds each of these values exactly. 16777216 is 2^24, which the default six digits
  // would shorten to 1.67772e+07, and 2147483648 is 2^31, one more than a 32-bit int can hold. The
  // flag must appear as 255, not as a character or -1.
  const OrvoRTCSdk::EngineShareRegion region{255, {}, 10.5f, 16777216.0f, -5.0f, 2147483648.0f};
  engine->ShareSourceWithRegionA(5, &region);
  engine->ShareSourceWithRegionB(-1, nullptr);
  EXPECT_THAT(simengine::TakeTrace(),
              ElementsAre("engine1.ShareSourceWithRegionA(5, {flag=255 value1=10.5 value2=16777216 value3=-5 "
                          "value4=2147483648})",
                          "engine1.ShareSourceWithRegionB(-1, null)"));
}

TEST_F(TraceFormatTest, PlainArgumentsAreDecimalBooleansAndQuotedTexts) {
  engine->SubscribeRemoteVideo("u\"1", OrvoRTCSdk::OrvoEngineVideoTrack::kScreenShare, false);
  engine->GetScreenShareSourceList(true);
  engine->EngineCommandF(1, -2, 3);
  // A static function is written with its class name instead of an object name, and the level as
  // its number.
  OrvoEngine::SetLogLevel(OrvoRTCSdk::OrvoEngineLogLevel::kVerbose);
  EXPECT_THAT(simengine::TakeTrace(), ElementsAre(R"(engine1.SubscribeRemoteVideo("u\"1", 2, false))",
                                                  "engine1.GetScreenShareSourceList(true) -> sources1",
                                                  "engine1.EngineCommandF(1, -2, 3)", "OrvoEngine::SetLogLevel(6)"));
}

TEST(EngineStringTest, CopiesTextsAndKeepsNullApart) {
  const OrvoRTCSdk::String empty;
  const OrvoRTCSdk::String none(nullptr);
  EXPECT_STREQ(empty.c_str(), "");
  EXPECT_EQ(none.c_str(), nullptr);
  // Copying must carry null over as null, not turn it into an empty text.
  EXPECT_EQ(OrvoRTCSdk::String(none).c_str(), nullptr);

  char text[] = "abc";
  OrvoRTCSdk::String copy(text);
  text[0] = 'x';
  // Starts as null so that the next two assignments cover both directions: text over null, then
  // null over text. Afterwards "assigned" must still hold "abc", so the two objects share no text.
  OrvoRTCSdk::String assigned(nullptr);
  assigned = copy;
  copy = none;
  EXPECT_STREQ(assigned.c_str(), "abc");
  EXPECT_EQ(copy.c_str(), nullptr);
  // The reference makes the next line a self-assignment. An operator that freed its old text
  // before copying would lose "abc" here.
  const OrvoRTCSdk::String& same = assigned;
  assigned = same;
  EXPECT_STREQ(assigned.c_str(), "abc");
}

}  // namespace
