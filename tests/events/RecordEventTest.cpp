// The entry list and the five record events: what the host receives, and that
// nothing of the engine's data is read beyond the event's own, or at all when no
// live listener hears the event.
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/events/GuardedPages.h"
#include "tests/events/RelayFixture.h"

namespace lumo_test {
namespace {

using OrvoRTCSdk::EngineEventEntry;
using OrvoRTCSdk::EngineEventRecordA;
using OrvoRTCSdk::EngineEventRecordB;
using OrvoRTCSdk::EngineEventRecordC;
using OrvoRTCSdk::EngineTextEventRecordA;
using OrvoRTCSdk::EngineTextEventRecordB;
using OrvoRTCSdk::String;
using tessaro::lumo::EventEntry;

// Fires entry lists and records through the engine side of the manager and compares the calls that
// a host listener noted as text. The fixture sets its listener in the constructor, so a test only
// fires and then reads Heard(), which also empties the notes. To show what a relay reads, the data
// is placed against or inside pages that fault, so that one read too many ends the test instead of
// passing unnoticed. The assertion applies only where pointers have 4 bytes; elsewhere its first
// half is already true.
static_assert(sizeof(void*) != 4 || sizeof(EngineEventEntry) == 24,
              "entries lie 24 bytes apart in the engine's layout");

// Notes the storage the host's list came in.
class ListCapacityListener : public RecordingListener {
 public:
  void OnEntryListEvent(const std::vector<EventEntry>& entries, int a) override {
    // Read from the vector the relay passes by reference; a copy would have a capacity of its own.
    capacity = entries.capacity();
    RecordingListener::OnEntryListEvent(entries, a);
  }
  std::size_t capacity = 0;
};

class RecordEventTest : public RelayTest {
 protected:
  // `manager` comes from the base class and `listListener` has its initializer below, so both
  // exist before this body runs.
  RecordEventTest() { manager->SetListener(listListener); }

  std::vector<std::string> Heard() { return listListener->TakeCalls(); }

  std::shared_ptr<ListCapacityListener> listListener = std::make_shared<ListCapacityListener>();
};

TEST_F(RecordEventTest, EntryListKeepsArrayOrderTextsFlagsAndValues) {
  // The flags are numbers on the engine's side and arrive as true or false. INT_MAX and INT_MIN
  // show that the values keep their full range.
  const EngineEventEntry entries[] = {
      {String("first"), 1, {}, 10, -11},
      {String("second\xc3\xa9"), 0, {}, -20, 21},
      {String("third"), 1, {}, INT_MAX, INT_MIN},
  };
  EngineCalls().OnEntryListEvent(entries, 3, -5);
  // The expected text is a raw string, so \xc3\xa9 stands there as literal backslash sequences:
  // the listener notes such bytes in escaped form.
  EXPECT_EQ(Heard(), (std::vector<std::string>{
                         R"(OnEntryListEvent([{"first", true, 10, -11}, {"second\xc3\xa9", false, -20, 21}, )"
                         R"({"third", true, 2147483647, -2147483648}], -5))"}));
  // Growing by doubling would pass through 1 and 2 to a capacity of 4, so 3 points to one
  // reservation of the right size.
  EXPECT_EQ(listListener->capacity, 3u) << "storage reserved for exactly the count";
}

TEST_F(RecordEventTest, EntryWithoutTextIsEmptyAndLeavesTheOthersIntact) {
  const EngineEventEntry entries[] = {
      {String("before"), 0, {}, 1, 2},
      {String(nullptr), 1, {}, 3, 4},
      {String("after"), 0, {}, 5, 6},
  };
  // The null text arrives as an empty string, while that entry's flag and values are kept and its
  // place in the list stays.
  EngineCalls().OnEntryListEvent(entries, 3, 7);
  EXPECT_EQ(Heard(),
            (std::vector<std::string>{
                R"(OnEntryListEvent([{"before", false, 1, 2}, {"", true, 3, 4}, {"after", false, 5, 6}], 7))"}));
}

TEST_F(RecordEventTest, EntryListReadsExactlyCountElements) {
  GuardedPages pages;
  if (!pages.Available()) {
    GTEST_SKIP() << "needs inaccessible pages";
  }
  // Two elements end where the inaccessible page begins: a third would fault.
  auto* entries = static_cast<EngineEventEntry*>(pages.ReadableTail(2 * sizeof(EngineEventEntry)));
  // The page holds raw memory, so the entries are constructed in place; assigning to them would
  // use a String that does not exist yet.
  new (&entries[0]) EngineEventEntry{String("x"), 1, {}, 8, 9};
  new (&entries[1]) EngineEventEntry{String("y"), 0, {}, 10, 11};

  EngineCalls().OnEntryListEvent(entries, 2, 12);
  EXPECT_EQ(Heard(), (std::vector<std::string>{R"(OnEntryListEvent([{"x", true, 8, 9}, {"y", false, 10, 11}], 12))"}));
  // Objects made by placement new are not destroyed automatically, so their destructors are called
  // by hand, after the relay has returned.
  entries[0].~EngineEventEntry();
  entries[1].~EngineEventEntry();
}

struct EmptyListCase {
  const char* name;
  int count;
};

void PrintTo(const EmptyListCase& list, std::ostream* out) { *out << list.name; }

class EmptyEntryListTest : public RecordEventTest, public ::testing::WithParamInterface<EmptyListCase> {};

// A count of zero or below still produces the event, with an empty list and the second argument
// intact.
TEST_P(EmptyEntryListTest, DeliversAnEmptyListWithAAndReservesNothing) {
  GuardedPages pages;
  // An array the relay must not read; without guarded pages, one that is never there.
  const auto* entries = static_cast<const EngineEventEntry*>(pages.Available() ? pages.Inaccessible() : nullptr);
  EngineCalls().OnEntryListEvent(entries, GetParam().count, -33);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"OnEntryListEvent([], -33)"}));
  EXPECT_EQ(listListener->capacity, 0u);
}

// The negative counts matter for the reservation: converted to an unsigned size, -1 or INT_MIN
// would ask for an enormous block.
INSTANTIATE_TEST_SUITE_P(Counts, EmptyEntryListTest,
                         ::testing::Values(EmptyListCase{"Zero", 0}, EmptyListCase{"MinusOne", -1},
                                           EmptyListCase{"Lowest", INT_MIN}),
                         CaseName<EmptyListCase>);

TEST_F(RecordEventTest, RecordAKeepsEveryWordInOrderAndAllBitsSetAsMinusOne) {
  EngineEventRecordA record{};
  // The values 1 to 30 are all different, so a swapped, skipped or repeated word shows in the
  // text.
  for (int k = 0; k < 30; ++k) {
    record.words[k] = k + 1;
  }
  EngineCalls().OnRecordEventA(record);
  // Sets every bit of the last word, which reads as -1 in two's complement; the other 29 words
  // stay as they were.
  std::memset(&record.words[29], 0xff, sizeof record.words[29]);
  EngineCalls().OnRecordEventA(record);
  EXPECT_EQ(Heard(), (std::vector<std::string>{
                         "OnRecordEventA({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, "
                         "22, 23, 24, 25, 26, 27, 28, 29, 30})",
                         "OnRecordEventA({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, "
                         "22, 23, 24, 25, 26, 27, 28, 29, -1})"}));
}

TEST_F(RecordEventTest, WordRecordsReadNothingBehindTheirLastWord) {
  GuardedPages pages;
  if (!pages.Available()) {
    GTEST_SKIP() << "needs inaccessible pages";
  }
  EngineEventRecordA a{};
  for (int k = 0; k < 30; ++k) {
    a.words[k] = 100 + k;
  }
  // Each record is put directly before the inaccessible page, so a relay that copied more than the
  // record's own words would fault.
  EngineCalls().OnRecordEventA(*pages.PlaceAtEnd<EngineEventRecordA>(a));
  EngineCalls().OnRecordEventB(*pages.PlaceAtEnd<EngineEventRecordB>(EngineEventRecordB{{-1, 2, -3, 4}}));
  EngineCalls().OnRecordEventC(*pages.PlaceAtEnd<EngineEventRecordC>(EngineEventRecordC{{5, -6, 7, -8, 9}}));
  EXPECT_EQ(Heard(), (std::vector<std::string>{
                         "OnRecordEventA({100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, "
                         "115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129})",
                         "OnRecordEventB({-1, 2, -3, 4})", "OnRecordEventC({5, -6, 7, -8, 9})"}));
}

// The two expected texts differ in their number of zeros: six values follow the text in record A
// and seven in record B.
struct TextRecordCase {
  const char* name;
  const char* text;
  const char* heardA;
  const char* heardB;
};

void PrintTo(const TextRecordCase& record, std::ostream* out) { *out << record.name; }

class TextRecordTest : public RecordEventTest, public ::testing::WithParamInterface<TextRecordCase> {};

TEST_P(TextRecordTest, CarriesOnlyTheLeadingTextWithEveryValueZero) {
  // The engine's values are all nonzero here, so the zeros the host hears cannot have been copied
  // from them.
  EngineCalls().OnTextRecordEventA(EngineTextEventRecordA{GetParam().text, {1, 2, 3, 4, 5, 6}});
  EngineCalls().OnTextRecordEventB(EngineTextEventRecordB{GetParam().text, {-1, -2, -3, -4, -5, -6, -7}});
  EXPECT_EQ(Heard(), (std::vector<std::string>{GetParam().heardA, GetParam().heardB}));
}

// A null text and an empty one are heard alike, as "". The byte \xe9 on its own is not valid UTF-8
// and still has to arrive unchanged.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextRecordTest,
    ::testing::Values(TextRecordCase{"Text", "r\xe9", R"(OnTextRecordEventA({"r\xe9", 0, 0, 0, 0, 0, 0}))",
                                     R"(OnTextRecordEventB({"r\xe9", 0, 0, 0, 0, 0, 0, 0}))"},
                      TextRecordCase{"Null", nullptr, R"(OnTextRecordEventA({"", 0, 0, 0, 0, 0, 0}))",
                                     R"(OnTextRecordEventB({"", 0, 0, 0, 0, 0, 0, 0}))"},
                      TextRecordCase{"Empty", "", R"(OnTextRecordEventA({"", 0, 0, 0, 0, 0, 0}))",
                                     R"(OnTextRecordEventB({"", 0, 0, 0, 0, 0, 0, 0}))"}),
    CaseName<TextRecordCase>);

TEST_F(RecordEventTest, TextRecordsReadOnlyTheirLeadingText) {
  GuardedPages pages;
  if (!pages.Available()) {
    GTEST_SKIP() << "needs inaccessible pages";
  }
  // Only the text pointer is readable; the engine's values behind it would fault.
  const char* text = "lead";
  // The readable part is just as long as one pointer, and the faulting page begins right behind
  // it.
  void* lead = pages.ReadableTail(sizeof text);
  std::memcpy(lead, &text, sizeof text);
  // Both record types begin with the text pointer, so the same few bytes can serve as either of
  // them.
  EngineCalls().OnTextRecordEventA(*static_cast<const EngineTextEventRecordA*>(lead));
  EngineCalls().OnTextRecordEventB(*static_cast<const EngineTextEventRecordB*>(lead));
  EXPECT_EQ(Heard(), (std::vector<std::string>{R"(OnTextRecordEventA({"lead", 0, 0, 0, 0, 0, 0}))",
                                               R"(OnTextRecordEventB({"lead", 0, 0, 0, 0, 0, 0, 0}))"}));
}

// Every relay that carries engine data, given data that faults when read.
void FireWithInaccessibleData(Engine& engine, void* inaccessible) {
  const auto* text = static_cast<const char*>(inaccessible);
  engine.OnJoinChannelResult(1, text, 2);
  engine.OnTextValueEventA(text, 3);
  engine.OnUserValueEventA(text, 4);
  engine.OnTextEvent(text);
  engine.OnScreenSharePublishStateChanged(OrvoRTCSdk::OrvoEnginePublishState{1}, OrvoRTCSdk::OrvoEnginePublishState{2},
                                          5, text);
  // The count is positive on purpose: with 0 the array would stay unread even if a listener were
  // there.
  engine.OnEntryListEvent(static_cast<const EngineEventEntry*>(inaccessible), 3, 6);
  // Forming the reference does not read the record; only a relay that looks inside would fault.
  engine.OnRecordEventA(*static_cast<const EngineEventRecordA*>(inaccessible));
  engine.OnRecordEventB(*static_cast<const EngineEventRecordB*>(inaccessible));
  engine.OnRecordEventC(*static_cast<const EngineEventRecordC*>(inaccessible));
  engine.OnTextRecordEventA(*static_cast<const EngineTextEventRecordA*>(inaccessible));
  engine.OnTextRecordEventB(*static_cast<const EngineTextEventRecordB*>(inaccessible));
}

TEST_F(RecordEventTest, NothingOfTheEnginesDataIsReadWithoutALiveListener) {
  GuardedPages pages;
  if (!pages.Available()) {
    GTEST_SKIP() << "needs inaccessible pages";
  }
  // The first of three ways to have no listener: never set, set to null, and set but destroyed
  // since.
  RtcManager neverSet;
  FireWithInaccessibleData(*EngineSide(neverSet), pages.Inaccessible());

  manager->SetListener(nullptr);
  FireWithInaccessibleData(EngineCalls(), pages.Inaccessible());

  auto gone = std::make_shared<RecordingListener>();
  manager->SetListener(gone);
  // This drops the last owner. The manager does not keep a plain listener alive, so the events
  // that follow find none.
  gone.reset();
  FireWithInaccessibleData(EngineCalls(), pages.Inaccessible());

  // The fixture's listener was replaced above, so it must have heard nothing; the main proof is
  // that none of the calls faulted.
  EXPECT_TRUE(Heard().empty());
}

}  // namespace
}  // namespace lumo_test
