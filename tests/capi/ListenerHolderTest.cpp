// The C interface's listener rule for concurrent callers: a call from outside the
// callbacks returns only after every callback of every table replaced before it
// began has returned, whichever other callers wait at the same time. Gates decide
// the order; the test sees who waits on a table through its gate.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "capi/CallGate.h"
#include "capi/TableListener.h"
#include "events/queued/SinkProvider.h"
#include "tests/support/Gate.h"
#include "tests/support/ManagerFixture.h"

namespace tessaro::lumo::capi {

struct CallGateTestPeer {
  static int Waiting(CallGate& gate) {
    const std::lock_guard<std::mutex> lock(gate.mutex_);
    return gate.waiting_;
  }

  // Takes every record of the process that no thread owns, as threads would.
  static std::vector<ThreadPassages*> HoldEveryFreeRecord() {
    std::vector<ThreadPassages*> held;
    for (ThreadPassages& record : thread_passages::records) {
      bool expected = false;
      if (record.owned.compare_exchange_strong(expected, true)) {
        held.push_back(&record);
      }
    }
    return held;
  }
  static int OwnedRecords() {
    int owned = 0;
    for (const ThreadPassages& record : thread_passages::records) {
      owned += record.owned.load() ? 1 : 0;
    }
    return owned;
  }
  // Whether this thread's passages are noted in a record of the pool.
  static bool ThisThreadHasARecord() {
    const ThreadPassages* const mine = thread_passages::This::Current();
    return mine >= std::begin(thread_passages::records) && mine < std::end(thread_passages::records);
  }
  static void Let(const std::vector<ThreadPassages*>& held) {
    for (ThreadPassages* record : held) {
      record->owned.store(false);
    }
  }

  // Every heavy barrier fails while it lives; then the gates work as before. No
  // passage may be in when it goes.
  class HeavyBarrierFails {
   public:
    HeavyBarrierFails() {
      CallGate::heavyBarrier_ = []() noexcept { return false; };
    }
    ~HeavyBarrierFails() {
      CallGate::heavyBarrier_ = internal::AsymmetricHeavyBarrier;
      thread_passages::readersFence.store(false);
      for (ThreadPassages& record : thread_passages::records) {
        record.fenced.store(false);
      }
    }
    HeavyBarrierFails(const HeavyBarrierFails&) = delete;
    HeavyBarrierFails& operator=(const HeavyBarrierFails&) = delete;
  };
};

struct TableListenerTestPeer {
  static CallGate& Gate(TableListener& table) { return table.gate_; }
};

namespace {

lumo_event_table TableWithValueEvent(void(LUMO_C_CALL* onValue)(void*, std::int32_t)) {
  lumo_event_table table;
  std::memset(&table, 0, sizeof table);
  table.size = sizeof table;
  table.on_value_event = onValue;
  return table;
}

// Table A's callback replaces A from inside, then stays until the test lets it go.
struct StayingInside {
  RtcManager manager;
  ListenerHolder holder;
  std::shared_ptr<TableListener> replacement;
  lumo_test::Gate inside;
  lumo_test::Gate leave;
  std::atomic<bool> returned{false};
};

void LUMO_C_CALL ReplaceFromInsideAndStay(void* user, std::int32_t /*value*/) {
  auto& scenario = *static_cast<StayingInside*>(user);
  scenario.holder.Replace(scenario.manager, scenario.replacement);
  scenario.inside.Open();
  scenario.leave.Wait();
  scenario.returned.store(true);
}

// A caller from outside on a thread of its own, noting whether A's callback had
// returned when its call did.
class OutsideCaller {
 public:
  OutsideCaller(StayingInside& scenario, std::shared_ptr<TableListener> table)
      : thread_([this, &scenario, table = std::move(table)] {
          scenario.holder.Replace(scenario.manager, table);
          sawCallbackReturned_.store(scenario.returned.load());
          done_.store(true);
        }) {}
  OutsideCaller(const OutsideCaller&) = delete;
  OutsideCaller& operator=(const OutsideCaller&) = delete;
  ~OutsideCaller() { Join(); }

  void Join() {
    if (thread_.joinable()) {
      thread_.join();
    }
  }
  bool Done() const { return done_.load(); }
  bool SawCallbackReturned() const { return sawCallbackReturned_.load(); }

 private:
  std::atomic<bool> done_{false};
  std::atomic<bool> sawCallbackReturned_{false};
  std::thread thread_;
};

TEST(ListenerHolderTest, ASecondCallerFromOutsideWaitsForATableReplacedFromInsideThatTheFirstWaitsForToo) {
  StayingInside scenario;
  const lumo_event_table quiet = TableWithValueEvent(nullptr);
  auto a = std::make_shared<TableListener>(TableWithValueEvent(ReplaceFromInsideAndStay), &scenario);
  scenario.replacement = std::make_shared<TableListener>(quiet, nullptr);
  scenario.holder.Replace(scenario.manager, a);
  CallGate& gateOfA = TableListenerTestPeer::Gate(*a);

  std::thread engine([&] { lumo_test::EngineSide(scenario.manager)->OnValueEvent(1); });
  scenario.inside.Wait();  // A is replaced from inside, and its callback stays

  OutsideCaller first(scenario, std::make_shared<TableListener>(quiet, nullptr));
  while (CallGateTestPeer::Waiting(gateOfA) < 1) {
    std::this_thread::yield();
  }
  // The second caller begins once the first has replaced its table and waits.
  OutsideCaller second(scenario, std::make_shared<TableListener>(quiet, nullptr));
  while (CallGateTestPeer::Waiting(gateOfA) < 2 && !second.Done()) {
    std::this_thread::yield();
  }
  EXPECT_FALSE(second.Done()) << "returned while a callback of a table replaced before it began still ran";
  EXPECT_FALSE(first.Done());

  scenario.leave.Open();
  engine.join();
  first.Join();
  second.Join();
  EXPECT_TRUE(first.SawCallbackReturned());
  EXPECT_TRUE(second.SawCallbackReturned());
  scenario.holder.Replace(scenario.manager, nullptr);
}

// A queued table's registration names a sink, which the manager calls without
// taking an owning reference per event; the sink queues for the table.
TEST(ListenerHolderTest, AQueuedTableIsRegisteredWithASinkThatQueuesForIt) {
  ListenerHolder holder;
  std::shared_ptr<RtcMediaEventListener> registered;
  const auto keep = [&registered](const std::shared_ptr<RtcMediaEventListener>& listener) { registered = listener; };
  auto table = std::make_shared<TableListener>(TableWithValueEvent(nullptr), nullptr);
  holder.Replace(keep, table, internal::EventQueue::Storage(internal::QueueCapacity{4, 64}));
  const auto* provider = dynamic_cast<const internal::SinkProvider*>(registered.get());
  ASSERT_NE(provider, nullptr) << "every event would take an owning reference of the registration";
  const std::shared_ptr<RtcMediaEventListener> sink = provider->Sink();
  ASSERT_NE(sink, nullptr);
  sink->OnValueEvent(7);
  EXPECT_EQ(holder.Queue().Held().first, 1U) << "the sink's event was not queued for the table";
  holder.Replace(keep, nullptr);
}

// How a passage gets through its gate: noted in its thread's record, or by the
// shared count (every record taken by other threads, nested deeper than a record
// notes, or after a heavy barrier failed).
enum class PassageKind { kNoted, kEveryRecordTaken, kNestedDeep, kAfterAFailedHeavyBarrier };

class CallGateTest : public ::testing::TestWithParam<PassageKind> {};

// A passage that is in when its gate closes keeps WaitUntilEmpty() waiting
// until it leaves; no passage begins after Close(); the thread is inside a
// callback exactly while it is in.
TEST_P(CallGateTest, AWaitReturnsOnlyOnceThePassageThatWasInLeftAndNoneBeginsAfterClose) {
  const PassageKind kind = GetParam();
  std::vector<ThreadPassages*> held;
  if (kind == PassageKind::kEveryRecordTaken) {
    held = CallGateTestPeer::HoldEveryFreeRecord();
  }
  std::optional<CallGateTestPeer::HeavyBarrierFails> failing;
  if (kind == PassageKind::kAfterAFailedHeavyBarrier) {
    failing.emplace();
  }
  CallGate gate;
  CallGate outer[ThreadPassages::kDepth];
  CallGate later;
  lumo_test::Gate inside;
  lumo_test::Gate leave;
  std::atomic<bool> insideCallback{false};
  std::atomic<bool> laterPassage{false};
  std::atomic<bool> reopened{true};
  std::thread engine([&] {
    std::optional<CallGate::Passage> nesting[ThreadPassages::kDepth];
    if (kind == PassageKind::kNestedDeep) {
      for (int depth = 0; depth < ThreadPassages::kDepth; ++depth) {
        nesting[depth].emplace(outer[depth]);
      }
    }
    {
      const CallGate::Passage passage{gate};
      EXPECT_TRUE(passage);
      insideCallback.store(CallGate::InsideCallback());
      inside.Open();
      leave.Wait();
      reopened.store(static_cast<bool>(CallGate::Passage{gate}));
    }
    for (auto& passage : nesting) {
      passage.reset();
    }
    EXPECT_FALSE(CallGate::InsideCallback());
    // A passage after the one inside: after a failed heavy barrier, it shows
    // that this thread no longer notes its passages.
    laterPassage.store(static_cast<bool>(CallGate::Passage{later}));
  });
  inside.Wait();
  EXPECT_TRUE(insideCallback.load());
  gate.Close();
  EXPECT_FALSE(gate.Empty()) << "empty while a passage is in";
  std::atomic<bool> waited{false};
  std::thread waiter([&] {
    gate.WaitUntilEmpty();
    waited.store(true);
  });
  while (CallGateTestPeer::Waiting(gate) < 1 && !waited.load()) {
    std::this_thread::yield();
  }
  EXPECT_FALSE(waited.load()) << "the wait returned while a passage was in";
  leave.Open();
  engine.join();
  { const CallGate::Passage mine{later}; }  // this thread's own record, if any, then shows it fences
  waiter.join();
  EXPECT_TRUE(waited.load());
  EXPECT_FALSE(reopened.load()) << "a passage began after Close()";
  EXPECT_TRUE(laterPassage.load());
  EXPECT_TRUE(gate.Empty());
  CallGateTestPeer::Let(held);
}

std::string KindName(const ::testing::TestParamInfo<PassageKind>& info) {
  constexpr const char* kNames[] = {"Noted", "EveryRecordTaken", "NestedDeep", "AfterAFailedHeavyBarrier"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Kinds, CallGateTest,
                         ::testing::Values(PassageKind::kNoted, PassageKind::kEveryRecordTaken,
                                           PassageKind::kNestedDeep, PassageKind::kAfterAFailedHeavyBarrier),
                         KindName);

// Threads that end hand their records back, and later threads take those: many
// more threads than there are records, one after another and in batches, all
// pass noted in a record.
TEST(CallGateRecordsTest, ThreadsThatEndHandTheirRecordsToLaterThreads) {
  if (!internal::AsymmetricHeavyBarrierWorks()) {
    GTEST_SKIP() << "no heavy barrier here: every passage goes by the shared count";
  }
  const int ownedBefore = CallGateTestPeer::OwnedRecords();
  CallGate gate;
  struct Case {
    int batch;
    int batches;
  };
  for (const Case& each : {Case{1, 2 * thread_passages::kRecords}, Case{16, 32}}) {
    for (int round = 0; round < each.batches; ++round) {
      std::vector<std::thread> threads;
      threads.reserve(static_cast<std::size_t>(each.batch));
      std::atomic<int> noted{0};
      for (int thread = 0; thread < each.batch; ++thread) {
        threads.emplace_back([&] {
          const CallGate::Passage passage{gate};
          ASSERT_TRUE(passage);
          noted.fetch_add(CallGateTestPeer::ThisThreadHasARecord() ? 1 : 0);
        });
      }
      for (std::thread& thread : threads) {
        thread.join();
      }
      ASSERT_EQ(noted.load(), each.batch) << "batch " << each.batch << " round " << round << ": no record was free";
      ASSERT_EQ(CallGateTestPeer::OwnedRecords(), ownedBefore)
          << "batch " << each.batch << " round " << round << ": a thread that ended kept its record";
    }
  }
  gate.Close();
  EXPECT_TRUE(gate.Empty());
}

}  // namespace
}  // namespace tessaro::lumo::capi
