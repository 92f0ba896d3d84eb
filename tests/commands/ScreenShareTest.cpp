/*
 * Checks the manager's screen-share side: listing the sources, sharing one with a region, and six
 * commands that are forwarded to the engine. The list tests fix the exact sequence of reads on the
 * engine's source list and its release. The region tests follow integer coordinates into the
 * engine's float record, and the forwarding tests run one body over a table of commands. The last
 * test calls all nine operations before Init and expects fixed answers and an empty trace.
 */
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/ManagerFixture.h"

namespace lumo_test {
namespace {

using simengine::ListKind;
using tessaro::lumo::ListEntry;
using tessaro::lumo::ShareRegion;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using ScreenShareTest = ManagerTest;

struct SourceTypeCase {
  const char* name;
  int sourceType;
  // The engine argument as the trace spells it, "true" or "false".
  const char* flag;
};

void PrintTo(const SourceTypeCase& testCase, std::ostream* out) { *out << testCase.name; }

class SourceTypeTest : public ScreenShareTest, public ::testing::WithParamInterface<SourceTypeCase> {};

// No sources are set, so the list is empty. It is still a list, so it must be counted once and
// released.
TEST_P(SourceTypeTest, EngineFlagIsSetExactlyForSourceTypeTwo) {
  InitManager();

  EXPECT_THAT(manager->GetScreenShareSources(GetParam().sourceType), IsEmpty());

  // Wrapped in std::string because two C strings cannot be joined with +.
  EXPECT_THAT(Calls(), ElementsAre(std::string("engine1.GetScreenShareSourceList(") + GetParam().flag + ") -> sources1",
                                   "sources1.GetCount() -> 0", "sources1.Release()"));
}

// The neighbours 1 and 3 and the negative value rule out a range check or a test for non-zero: 2
// alone sets the flag.
INSTANTIATE_TEST_SUITE_P(SourceTypes, SourceTypeTest,
                         ::testing::Values(SourceTypeCase{"Two", 2, "true"}, SourceTypeCase{"Zero", 0, "false"},
                                           SourceTypeCase{"One", 1, "false"}, SourceTypeCase{"Three", 3, "false"},
                                           SourceTypeCase{"MinusOne", -1, "false"}),
                         [](const ::testing::TestParamInfo<SourceTypeCase>& test) {
                           return std::string(test.param.name);
                         });

// Two sources take three counts and four reads: the count is asked for before the first entry and
// again after each one, and every entry is fetched twice. This differs from the device lists,
// which are counted once and read once per item. Caching the count or the item would give the same
// vector but fail here.
TEST_F(ScreenShareTest, SourcesFetchEachItemTwiceAndRecountBeforeEveryFurtherEntry) {
  simengine::SetList(ListKind::kScreenSources, {{"screen-0", "Screen 0"}, {"window-1", "Window \"1\""}});
  InitManager();

  EXPECT_THAT(manager->GetScreenShareSources(2),
              ElementsAre(ListEntry{"screen-0", "Screen 0"}, ListEntry{"window-1", "Window \"1\""}));
  EXPECT_THAT(Calls(), ElementsAre("engine1.GetScreenShareSourceList(true) -> sources1", "sources1.GetCount() -> 2",
                                   "sources1.GetItem(0)", "sources1.GetItem(0)", "sources1.GetCount() -> 2",
                                   "sources1.GetItem(1)", "sources1.GetItem(1)", "sources1.GetCount() -> 2",
                                   "sources1.Release()"));
}

// A null list cannot be counted or released, so the getter line stands alone.
TEST_F(ScreenShareTest, NullSourceListGivesEmptyVectorAndNoRelease) {
  simengine::SetNullList(ListKind::kScreenSources, true);
  InitManager();

  EXPECT_THAT(manager->GetScreenShareSources(0), IsEmpty());
  EXPECT_THAT(Calls(), ElementsAre("engine1.GetScreenShareSourceList(false) -> null"));
}

struct RegionCase {
  const char* name;
  ShareRegion region;
  // The record as the engine receives it: the bool becomes 1 or 0 and the four integers arrive as
  // floats.
  std::string engineRegion;
};

void PrintTo(const RegionCase& testCase, std::ostream* out) { *out << testCase.name; }

class ShareRegionTest : public ScreenShareTest, public ::testing::WithParamInterface<RegionCase> {};

// The two operations get different first arguments and different results, so a swap of A and B
// would show in the trace and in the return values.
TEST_P(ShareRegionTest, BothShareOperationsSendFlagByteAndNearestFloats) {
  InitManager();
  simengine::SetResult("ShareSourceWithRegionA", -12);
  simengine::SetResult("ShareSourceWithRegionB", 13);

  EXPECT_EQ(manager->ShareScreenSourceA(5, GetParam().region), -12);
  EXPECT_EQ(manager->ShareScreenSourceB(-6, GetParam().region), 13);

  EXPECT_THAT(Calls(), ElementsAre("engine1.ShareSourceWithRegionA(5, " + GetParam().engineRegion + ")",
                                   "engine1.ShareSourceWithRegionB(-6, " + GetParam().engineRegion + ")"));
}

// 16777217 lies halfway between the floats 16777216 and 16777218 and goes to the first. 16777219
// lies halfway between 16777218 and 16777220 and goes to the second. INT32_MAX becomes 2147483648,
// one more than an int32 can hold, so the expected text must not be made by converting back to an
// integer.
INSTANTIATE_TEST_SUITE_P(
    Regions, ShareRegionTest,
    ::testing::Values(RegionCase{"Plain", ShareRegion{true, 10, 20, 1280, 720},
                                 "{flag=1 value1=10 value2=20 value3=1280 value4=720}"},
                      RegionCase{"Negative", ShareRegion{false, -5, 0, -1, -720},
                                 "{flag=0 value1=-5 value2=0 value3=-1 value4=-720}"},
                      // Beyond 2^24 the nearest float is taken, ties to even.
                      RegionCase{"Rounded", ShareRegion{true, 16777217, 16777219, -16777217, INT32_MAX},
                                 "{flag=1 value1=16777216 value2=16777220 value3=-16777216 value4=2147483648}"}),
    [](const ::testing::TestParamInfo<RegionCase>& test) { return std::string(test.param.name); });

// A forwarding operation, the engine call it must make and the result it returns.
struct ForwardCase {
  const char* name;
  std::string engineOperation;
  // Receives the manager as an argument because the rows are built apart from the fixture that
  // owns it.
  std::function<int(RtcManager&)> forward;
  std::string expectedCall;
};

void PrintTo(const ForwardCase& testCase, std::ostream* out) { *out << testCase.name; }

class ForwardTest : public ScreenShareTest, public ::testing::WithParamInterface<ForwardCase> {};

TEST_P(ForwardTest, ForwardsValuesUnchangedAndReturnsEngineResult) {
  InitManager();
  // Negative, zero and positive results must all come back as they are, and each round must make
  // exactly one engine call.
  for (const int result : {-9, 0, 17}) {
    simengine::SetResult(GetParam().engineOperation, result);
    EXPECT_EQ(GetParam().forward(*manager), result);
    EXPECT_THAT(Calls(), ElementsAre(GetParam().expectedCall));
  }
}

// The int32 limits in B and C would expose a narrowing conversion on the way. The differing
// arguments of A and F would expose a changed order.
INSTANTIATE_TEST_SUITE_P(
    Commands, ForwardTest,
    ::testing::Values(
        ForwardCase{"A", "EngineCommandA", [](RtcManager& m) { return m.ForwardEngineCommandA(7, 9); },
                    "engine1.EngineCommandA(7, 9)"},
        ForwardCase{"B", "EngineCommandB", [](RtcManager& m) { return m.ForwardEngineCommandB(-1, INT32_MAX); },
                    "engine1.EngineCommandB(-1, 2147483647)"},
        ForwardCase{"C", "EngineCommandC", [](RtcManager& m) { return m.ForwardEngineCommandC(INT32_MIN); },
                    "engine1.EngineCommandC(-2147483648)"},
        ForwardCase{"D", "EngineCommandD", [](RtcManager& m) { return m.ForwardEngineCommandD(); },
                    "engine1.EngineCommandD()"},
        ForwardCase{"E", "EngineCommandE", [](RtcManager& m) { return m.ForwardEngineCommandE(-123); },
                    "engine1.EngineCommandE(-123)"},
        ForwardCase{"F", "EngineCommandF", [](RtcManager& m) { return m.ForwardEngineCommandF(1, -2, 3); },
                    "engine1.EngineCommandF(1, -2, 3)"}),
    [](const ::testing::TestParamInfo<ForwardCase>& test) { return std::string(test.param.name); });

TEST_F(ScreenShareTest, BeforeInitAllNineAnswerWithoutEngineCall) {
  // A source is present, so the empty vector expected below cannot come from an empty engine list.
  simengine::SetList(ListKind::kScreenSources, {{"screen-0", "Screen 0"}});
  const ShareRegion region{true, 1, 2, 3, 4};

  EXPECT_EQ(manager->ForwardEngineCommandA(1, 2), -1);
  EXPECT_EQ(manager->ForwardEngineCommandB(1, 2), -1);
  EXPECT_EQ(manager->ForwardEngineCommandC(1), -1);
  EXPECT_THAT(manager->GetScreenShareSources(2), IsEmpty());
  EXPECT_EQ(manager->ShareScreenSourceA(1, region), -1);
  EXPECT_EQ(manager->ShareScreenSourceB(1, region), -1);
  EXPECT_EQ(manager->ForwardEngineCommandD(), -1);
  EXPECT_EQ(manager->ForwardEngineCommandE(1), -1);
  EXPECT_EQ(manager->ForwardEngineCommandF(1, 2, 3), -1);
  // One check at the end is enough, since the trace collects whatever any of the nine operations
  // might have sent.
  EXPECT_THAT(Calls(), IsEmpty());
}

}  // namespace
}  // namespace lumo_test
