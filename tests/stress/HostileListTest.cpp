// Engine lists whose count is beyond anything memory can hold: the manager trusts
// the count, so reading such a list ends when memory runs out. The failure
// reaches the host, and the list object is still handed back exactly once.
#include <algorithm>
#include <climits>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/AllocationFailure.h"
#include "tests/support/ManagerFixture.h"

namespace lumo_test {
namespace {

using simengine::ListKind;
using tessaro::lumo::ListEntry;

struct HugeList {
  const char* name;
  ListKind kind;
  int count;  // taken unsigned by the screen-source list
  std::vector<ListEntry> (*read)(RtcManager& manager);
  const char* list;  // the stand-in's name for the list handed out
};

void PrintTo(const HugeList& testCase, std::ostream* out) { *out << testCase.name; }

const HugeList kHugeLists[] = {
    {"Recording", ListKind::kRecording, INT_MAX, [](RtcManager& m) { return m.GetRecordingDevices(); }, "devices1"},
    {"Camera", ListKind::kCamera, INT_MAX, [](RtcManager& m) { return m.GetCameraDevices(); }, "devices1"},
    {"ScreenSources", ListKind::kScreenSources, -1, [](RtcManager& m) { return m.GetScreenShareSources(2); },
     "sources1"},
};

class HugeListTest : public ManagerTest, public ::testing::WithParamInterface<HugeList> {};

TEST_P(HugeListTest, MemoryRunningOutReachesTheHostAndTheListGoesBackOnce) {
#if defined(_WIN32)
  // There std::string allocates inside the C++ runtime DLL, which the executable's
  // operator new does not reach: the armed failure would not fire, and the list
  // would exhaust the real address space instead.
  GTEST_SKIP() << "the armed allocation failure does not reach std::string's allocations on Windows";
#endif
  // Texts too long for a short-string buffer: every entry costs allocations.
  simengine::SetList(GetParam().kind, {{"a first text too long to be short", "a second text too long to be short"}});
  simengine::SetListCount(GetParam().kind, GetParam().count);
  InitManager();
  {
    const FailingAllocation failure(200);
    EXPECT_THROW(GetParam().read(*manager), std::bad_alloc);
  }
  const std::vector<std::string> calls = Calls();
  const std::string release = std::string(GetParam().list) + ".Release()";
  EXPECT_EQ(std::count(calls.begin(), calls.end(), release), 1);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), release) << "nothing touches the list after it went back";
  EXPECT_TRUE(
      std::none_of(calls.begin(), calls.end(), [](const std::string& line) { return line.rfind("!!", 0) == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Lists, HugeListTest, ::testing::ValuesIn(kHugeLists),
                         [](const ::testing::TestParamInfo<HugeList>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace lumo_test
