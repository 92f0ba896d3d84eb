// No exception leaves a relay towards the engine: a host operation that throws or
// an allocation that fails while the host's arguments are built drops that one
// event, and the engine's thread goes on to deliver the next.
#include <climits>
#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/events/RelayFixture.h"
#include "tests/support/AllocationFailure.h"

namespace lumo_test {
namespace {

using OrvoRTCSdk::EngineEventEntry;
using OrvoRTCSdk::String;

using RelayFailureTest = RelayTest;

// Texts too long for any short-string buffer, so that each costs an allocation.
constexpr const char* kLongText = "a text long enough to need its own block";
constexpr const char* kLongTextHeard = "\"a text long enough to need its own block\"";

TEST_F(RelayFailureTest, HostOperationThatThrowsDropsOnlyThatEvent) {
  manager->SetListener(host);
  const std::vector<std::function<void()>> throwers = {
      [] { throw std::runtime_error("host failure"); },
      [] { throw std::bad_alloc(); },
      [] { throw 42; },
  };
  for (const auto& thrower : throwers) {
    host->SetDuringCall(thrower);
    EngineCalls().OnValueEvent(1);  // returns normally
    host->SetDuringCall(nullptr);
    EngineCalls().OnValueEvent(2);
  }
  EXPECT_EQ(host->TakeCalls(), (std::vector<std::string>{"OnValueEvent(1)", "OnValueEvent(2)", "OnValueEvent(1)",
                                                         "OnValueEvent(2)", "OnValueEvent(1)", "OnValueEvent(2)"}))
      << "each throwing operation is called once and the next event still arrives";
}

// Arms the failure just before the engine's call, after the test's own data is built.
using Arm = void (*)();

// One event that needs allocations, and how many its relay makes before the host is called.
struct AllocatingEvent {
  const char* name;
  void (*fire)(Engine& engine, Arm arm);
  int allocations;
  std::string heard;
};

void PrintTo(const AllocatingEvent& event, std::ostream* out) { *out << event.name; }

const AllocatingEvent kAllocatingEvents[] = {
    {"JoinChannelResultText",
     [](Engine& e, Arm arm) {
       arm();
       e.OnJoinChannelResult(1, kLongText, 2);
     },
     1, std::string("OnJoinChannelResult(1, ") + kLongTextHeard + ", 2)"},
    {"UserValueEventText",
     [](Engine& e, Arm arm) {
       arm();
       e.OnUserValueEventB(kLongText, 3);
     },
     1, std::string("OnUserValueEventB(") + kLongTextHeard + ", 3)"},
    {"TextEventOptionalText",
     [](Engine& e, Arm arm) {
       arm();
       e.OnTextEvent(kLongText);
     },
     1, std::string("OnTextEvent(") + kLongTextHeard + ")"},
    {"TextRecordText",
     [](Engine& e, Arm arm) {
       const OrvoRTCSdk::EngineTextEventRecordA record{kLongText, {1, 2, 3, 4, 5, 6}};
       arm();
       e.OnTextRecordEventA(record);
     },
     1, std::string("OnTextRecordEventA({") + kLongTextHeard + ", 0, 0, 0, 0, 0, 0})"},
    // The list's storage, then one text per entry.
    {"EntryList",
     [](Engine& e, Arm arm) {
       const EngineEventEntry entries[] = {{String(kLongText), 1, {}, 4, 5}, {String(kLongText), 0, {}, 6, 7}};
       arm();
       e.OnEntryListEvent(entries, 2, 8);
     },
     3,
     std::string("OnEntryListEvent([{") + kLongTextHeard + ", true, 4, 5}, {" + kLongTextHeard + ", false, 6, 7}], 8)"},
};

// The allocation to fail, for the next Arm(); below 0 none.
int failingAllocation = -1;

// Disarms on entry to every host operation that the events above reach: a relay
// that makes fewer allocations than expected reaches the host, which then hears
// the event.
class DisarmingListener : public RecordingListener {
 public:
  void OnJoinChannelResult(int result, const std::string& channel, int elapsed) override {
    Disarm();
    RecordingListener::OnJoinChannelResult(result, channel, elapsed);
  }
  void OnEntryListEvent(const std::vector<tessaro::lumo::EventEntry>& entries, int a) override {
    Disarm();
    RecordingListener::OnEntryListEvent(entries, a);
  }
  void OnTextRecordEventA(const tessaro::lumo::TextEventRecordA& record) override {
    Disarm();
    RecordingListener::OnTextRecordEventA(record);
  }
  void OnUserValueEventB(const std::string& userId, int a) override {
    Disarm();
    RecordingListener::OnUserValueEventB(userId, a);
  }
  void OnTextEvent(const std::string& text) override {
    Disarm();
    RecordingListener::OnTextEvent(text);
  }

 private:
  void Disarm() { StopFailingAllocations(); }
};

class AllocationFailureTest : public RelayTest, public ::testing::WithParamInterface<AllocatingEvent> {
 protected:
  static void ArmFailure() {
    if (failingAllocation >= 0) {
      FailAllocationAfter(failingAllocation);
    }
  }

  std::shared_ptr<DisarmingListener> disarming = std::make_shared<DisarmingListener>();
};

TEST_P(AllocationFailureTest, FailingAllocationDropsTheEventAndTheNextArrives) {
  manager->SetListener(disarming);
  for (int failing = 0; failing < GetParam().allocations; ++failing) {
    SCOPED_TRACE("failing allocation " + std::to_string(failing));
    failingAllocation = failing;
    GetParam().fire(EngineCalls(), ArmFailure);
    StopFailingAllocations();
    EXPECT_TRUE(disarming->TakeCalls().empty()) << "the relay made fewer allocations than expected";

    failingAllocation = -1;
    GetParam().fire(EngineCalls(), ArmFailure);
    EXPECT_EQ(disarming->TakeCalls(), (std::vector<std::string>{GetParam().heard}));
  }
}

INSTANTIATE_TEST_SUITE_P(Events, AllocationFailureTest, ::testing::ValuesIn(kAllocatingEvents),
                         CaseName<AllocatingEvent>);

TEST_F(RelayFailureTest, ListWhoseStorageIsRefusedIsDroppedBeforeAnyEntryIsRead) {
  manager->SetListener(host);
  FailAllocationAfter(0);
  // The storage for INT_MAX entries is refused; the array behind the pointer is never read.
  EngineCalls().OnEntryListEvent(static_cast<const EngineEventEntry*>(nullptr), INT_MAX, 9);
  StopFailingAllocations();
  EXPECT_TRUE(host->TakeCalls().empty());

  EngineCalls().OnValueEvent(10);
  EXPECT_EQ(host->TakeCalls(), (std::vector<std::string>{"OnValueEvent(10)"}));
}

}  // namespace
}  // namespace lumo_test
