// The listener slot with readers preempted inside Lock(), held in place by the
// test: a writer never waits for them, a reader never frees, a retired reference
// is reclaimed by the first Set() after its last reader left, a replaced node is
// used again instead of allocating, the reader pool grows when every record is
// busy, and a reader that finds its listener dropped in the instant of a swap
// reaches the listener that replaced it.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "events/internal/AsymmetricBarrier.h"
#include "events/internal/ListenerSlot.h"
#include "events/queued/SinkProvider.h"
#include "tests/support/AllocationFailure.h"
#include "tests/support/RecordingListener.h"

namespace tessaro::lumo::internal {

// Holds reader records as readers preempted inside Lock() would, for either kind
// of records.
struct ReaderRecordsTestPeer {
  // A record of the slot's pool, or of the process's records, now marking `node`
  // for a reader that is not this thread.
  static SharedReaderRecords::Record& Hold(SharedReaderRecords& records, std::uintptr_t node) {
    for (SharedReaderRecords::Record& record : records.pool_.records) {
      if (SharedReaderRecords::TryClaim(record, node)) {
        return record;
      }
    }
    ADD_FAILURE() << "every record of the first chunk is held";
    return records.pool_.records[0];
  }
  static void Let(SharedReaderRecords::Record& record) { SharedReaderRecords::Leave(record); }
  static int Chunks(const SharedReaderRecords& records) {
    int chunks = 0;
    for (const auto* chunk = &records.pool_; chunk != nullptr; chunk = chunk->next.load()) {
      ++chunks;
    }
    return chunks;
  }
  static constexpr unsigned kFirstChunk = SharedReaderRecords::kRecordsPerChunk;

#if defined(LUMO_THREAD_READER_RECORDS)
  static ThreadReaderRecords::Record& Hold(ThreadReaderRecords&, std::uintptr_t node) {
    ThreadReaderRecords::Record& record = ThreadReaderRecords::ClaimFree();
    record.reading.store(node);
    return record;
  }
  static void Let(ThreadReaderRecords::Record& record) {
    ThreadReaderRecords::Leave(record);
    ThreadReaderRecords::Disown(record);
  }
  // Takes every record of the process that no thread owns.
  static std::vector<ThreadReaderRecords::Record*> HoldEveryFreeRecord() {
    std::vector<ThreadReaderRecords::Record*> held;
    ThreadReaderRecords::VisitRecords(
        [](ThreadReaderRecords::Record& record, void* context) {
          bool expected = false;
          if (record.owned.compare_exchange_strong(expected, true)) {
            static_cast<std::vector<ThreadReaderRecords::Record*>*>(context)->push_back(&record);
          }
        },
        &held);
    return held;
  }
  static const ThreadReaderRecords::Record* ThisThreadsRecord() { return thread_records::This::Current(); }
  struct Census {
    int records = 0;
    int owned = 0;
  };
  static Census CountRecords() {
    Census census;
    ThreadReaderRecords::VisitRecords(
        [](ThreadReaderRecords::Record& record, void* context) {
          auto* const counts = static_cast<Census*>(context);
          ++counts->records;
          counts->owned += record.owned.load() ? 1 : 0;
        },
        &census);
    return census;
  }
  static constexpr int kRecordsPerChunk = static_cast<int>(ThreadReaderRecords::kRecordsPerChunk);

  // Every heavy barrier fails while it lives; then the process's records work
  // as before. No reader may run when it goes.
  class HeavyBarrierFails {
   public:
    HeavyBarrierFails() {
      ThreadReaderRecords::heavyBarrier_ = []() noexcept { return false; };
    }
    ~HeavyBarrierFails() {
      ThreadReaderRecords::heavyBarrier_ = AsymmetricHeavyBarrier;
      thread_records::heavyBarrierFailed.store(false);
      thread_records::readersFence.store(!AsymmetricHeavyBarrierWorks());
    }
    HeavyBarrierFails(const HeavyBarrierFails&) = delete;
    HeavyBarrierFails& operator=(const HeavyBarrierFails&) = delete;
  };
#endif
};

// Reaches into a slot as a reader inside Lock() would.
struct ListenerSlotTestPeer {
  template <typename Slot>
  static auto& Hold(Slot& slot) {
    return ReaderRecordsTestPeer::Hold(slot.records_, Slot::Address(slot.active_.load()));
  }
  template <typename Slot>
  static auto& Records(Slot& slot) {
    return slot.records_;
  }
  template <typename Slot>
  static int Retired(const Slot& slot) {
    int retired = 0;
    for (const auto* node = slot.retired_.load(); node != nullptr; node = node->nextRetired) {
      ++retired;
    }
    return retired;
  }
  template <typename Slot>
  static const void* Active(const Slot& slot) {
    return slot.active_.load();
  }
  template <typename Slot>
  static const void* Spare(const Slot& slot) {
    return slot.spare_.load();
  }

  // A reader that passed its second look at the active node; then `meanwhile`
  // runs (a swap, the host dropping its listener) before the reader locks the
  // reference, as Lock() does from that point on.
  template <typename Slot, typename Meanwhile>
  static std::shared_ptr<RtcMediaEventListener> LockAfterSecondLook(Slot& slot, Meanwhile meanwhile) {
    const auto* const node = slot.active_.load();
    auto& record = slot.records_.Mark(Slot::Address(node));
    EXPECT_EQ(slot.active_.load(), node);
    meanwhile();
    return slot.LockMarked(record, *node);
  }
  // The same for Borrow().
  template <typename Slot, typename Meanwhile>
  static typename Slot::Borrowed BorrowAfterSecondLook(Slot& slot, Meanwhile meanwhile) {
    const auto* const node = slot.active_.load();
    auto& record = slot.records_.Mark(Slot::Address(node));
    EXPECT_EQ(slot.active_.load(), node);
    meanwhile();
    return slot.BorrowMarked(record, *node);
  }
};

namespace {

using Peer = ListenerSlotTestPeer;
using lumo_test::RecordingListener;

template <typename Slot>
class ListenerSlotTest : public ::testing::Test {};

#if defined(LUMO_THREAD_READER_RECORDS)
using SlotKinds = ::testing::Types<BasicListenerSlot<SharedReaderRecords>, BasicListenerSlot<ThreadReaderRecords>>;
#else
using SlotKinds = ::testing::Types<BasicListenerSlot<SharedReaderRecords>>;
#endif

class SlotKindNames {
 public:
  template <typename Slot>
  static std::string GetName(int) {
    return std::is_same_v<Slot, BasicListenerSlot<SharedReaderRecords>> ? "SharedRecords" : "ThreadRecords";
  }
};
TYPED_TEST_SUITE(ListenerSlotTest, SlotKinds, SlotKindNames);

TYPED_TEST(ListenerSlotTest, SetReturnsWhileAReaderHoldsTheOldReferenceAndTheNextSetReclaimsItOnceTheReaderLeft) {
  TypeParam slot;
  auto first = std::make_shared<RecordingListener>();
  auto second = std::make_shared<RecordingListener>();
  slot.Set(first);
  auto& held = Peer::Hold(slot);

  slot.Set(second);  // returns, though the reader has not left
  EXPECT_EQ(Peer::Retired(slot), 1);
  EXPECT_EQ(slot.Lock(), second);
  EXPECT_EQ(Peer::Retired(slot), 1) << "reclaimed while a reader still held it";

  ReaderRecordsTestPeer::Let(held);
  EXPECT_EQ(Peer::Retired(slot), 1) << "a reader never reclaims: that is Set()'s work";
  EXPECT_EQ(slot.Lock(), second);
  slot.Set(second);
  EXPECT_EQ(Peer::Retired(slot), 0);
  EXPECT_EQ(slot.Lock(), second);
}

TYPED_TEST(ListenerSlotTest, ARetiredNodeNobodyReadsIsTheSpareThatTheNextSetFillsWithoutAllocating) {
  TypeParam slot;
  auto first = std::make_shared<RecordingListener>();
  auto second = std::make_shared<RecordingListener>();
  slot.Set(first);
  const void* const firstNode = Peer::Active(slot);
  slot.Set(nullptr);
  EXPECT_EQ(Peer::Retired(slot), 0);
  EXPECT_EQ(Peer::Spare(slot), firstNode);
  EXPECT_EQ(slot.Lock(), nullptr);
  {
    const lumo_test::FailingAllocation failing(0);
    slot.Set(second);
  }
  EXPECT_EQ(Peer::Active(slot), firstNode);
  EXPECT_EQ(slot.Lock(), second);
  // The spare holds no reference: a listener dropped by the host is gone with
  // its control block once nothing but the replaced node pointed at it.
  const std::weak_ptr<RecordingListener> watch = first;
  first.reset();
  EXPECT_TRUE(watch.expired());
}

// The event that races a swap reaches the old listener while it lives, else the
// new one: never neither.
TYPED_TEST(ListenerSlotTest, AReaderWhoseListenerWasSwappedAndDroppedAfterItsSecondLookGetsTheNewOne) {
  TypeParam slot;
  auto old = std::make_shared<RecordingListener>();
  auto replacement = std::make_shared<RecordingListener>();
  slot.Set(old);

  const auto swappedAndDropped = Peer::LockAfterSecondLook(slot, [&] {
    slot.Set(replacement);
    old.reset();
  });
  EXPECT_EQ(swappedAndDropped, replacement);

  auto again = std::make_shared<RecordingListener>();
  const auto swappedOnly = Peer::LockAfterSecondLook(slot, [&] { slot.Set(again); });
  EXPECT_EQ(swappedOnly, replacement) << "the old listener still lives: it may take the event";

  const auto droppedOnly = Peer::LockAfterSecondLook(slot, [&] { again.reset(); });
  EXPECT_EQ(droppedOnly, nullptr) << "no swap: the host dropped the listener that is set";

  auto last = std::make_shared<RecordingListener>();
  const auto swappedToNone = Peer::LockAfterSecondLook(slot, [&] {
    slot.Set(last);
    slot.Set(nullptr);
    last.reset();
  });
  EXPECT_EQ(swappedToNone, nullptr);
}

// A listener that names a sink, as QueuedListener names its queue.
class ProvidingListener final : public RecordingListener, public SinkProvider {
 public:
  std::shared_ptr<RtcMediaEventListener> Sink() const noexcept override { return sink; }
  const std::shared_ptr<RecordingListener> sink = std::make_shared<RecordingListener>();
};

TYPED_TEST(ListenerSlotTest, ASinkIsBorrowedWithoutAnOwningReferenceWhileItsListenerLives) {
  TypeParam slot;
  auto listener = std::make_shared<ProvidingListener>();
  const std::weak_ptr<RecordingListener> sink = listener->sink;
  slot.Set(listener);
  {
    const auto borrowed = slot.Borrow();
    EXPECT_EQ(borrowed.get(), sink.lock().get());
    EXPECT_EQ(listener.use_count(), 1) << "nothing written on the listener's control block";
  }
  EXPECT_EQ(slot.Lock(), listener) << "Lock() still hands out the listener itself";

  listener.reset();
  EXPECT_FALSE(slot.Borrow()) << "the listener expired: its sink is not called any more";
  EXPECT_FALSE(sink.expired()) << "the slot holds the sink until the node is reclaimed";
  slot.Set(nullptr);
  EXPECT_TRUE(sink.expired());

  auto plain = std::make_shared<RecordingListener>();
  slot.Set(plain);
  EXPECT_EQ(slot.Borrow().get(), plain.get()) << "a listener without a sink is called itself";
}

TYPED_TEST(ListenerSlotTest, ABorrowedSinkOutlivesASwapAndTheSetAfterTheCallFreesIt) {
  TypeParam slot;
  auto listener = std::make_shared<ProvidingListener>();
  const std::weak_ptr<RecordingListener> sink = listener->sink;
  auto second = std::make_shared<RecordingListener>();
  slot.Set(listener);
  {
    const auto borrowed = slot.Borrow();
    slot.Set(second);
    listener.reset();
    EXPECT_EQ(Peer::Retired(slot), 1) << "the borrowing reader still marks the node";
    ASSERT_FALSE(sink.expired());
    borrowed.get()->OnSignalEventA();  // the call in flight, on a live sink
    EXPECT_EQ(sink.lock()->Calls(), std::vector<std::string>{"OnSignalEventA()"});
  }
  slot.Set(second);
  EXPECT_EQ(Peer::Retired(slot), 0);
  EXPECT_TRUE(sink.expired());
}

TYPED_TEST(ListenerSlotTest, AReaderWhoseSinkListenerWasSwappedAndDroppedAfterItsSecondLookGetsTheNewOne) {
  TypeParam slot;
  auto old = std::make_shared<ProvidingListener>();
  auto replacement = std::make_shared<RecordingListener>();
  slot.Set(old);
  {
    const auto swappedAndDropped = Peer::BorrowAfterSecondLook(slot, [&] {
      slot.Set(replacement);
      old.reset();
    });
    EXPECT_EQ(swappedAndDropped.get(), replacement.get());
  }
  auto next = std::make_shared<ProvidingListener>();
  slot.Set(next);
  const auto droppedOnly = Peer::BorrowAfterSecondLook(slot, [&] { next.reset(); });
  EXPECT_FALSE(droppedOnly) << "no swap: the host dropped the listener that is set";
}

TEST(SharedReaderRecordsTest, ReaderFindsARecordWhenEveryRecordOfTheFirstChunkIsHeld) {
  BasicListenerSlot<SharedReaderRecords> slot;
  auto listener = std::make_shared<RecordingListener>();
  slot.Set(listener);
  std::vector<SharedReaderRecords::Record*> held;
  for (unsigned index = 0; index < ReaderRecordsTestPeer::kFirstChunk; ++index) {
    held.push_back(&Peer::Hold(slot));
  }
  const SharedReaderRecords& records = Peer::Records(slot);

  EXPECT_EQ(slot.Lock(), listener);
  EXPECT_EQ(ReaderRecordsTestPeer::Chunks(records), 2);
  EXPECT_EQ(slot.Lock(), listener);
  EXPECT_EQ(ReaderRecordsTestPeer::Chunks(records), 2) << "a free record in the grown pool is used again";

  auto next = std::make_shared<RecordingListener>();
  slot.Set(next);
  EXPECT_EQ(slot.Lock(), next);
  EXPECT_EQ(Peer::Retired(slot), 1);
  for (std::size_t index = 0; index + 1 < held.size(); ++index) {
    ReaderRecordsTestPeer::Let(*held[index]);
  }
  slot.Set(next);
  EXPECT_EQ(Peer::Retired(slot), 1) << "reclaimed while one reader still held it";
  ReaderRecordsTestPeer::Let(*held.back());
  slot.Set(next);
  EXPECT_EQ(Peer::Retired(slot), 0);
  EXPECT_EQ(slot.Lock(), next);
}

#if defined(LUMO_THREAD_READER_RECORDS)
// Each thread keeps one record from its first Lock() until it exits and gives it
// back then; a thread that finds every record taken still gets one.
TEST(ThreadReaderRecordsTest, AThreadKeepsOneRecordUntilItExitsAndFindsOneWhenEveryRecordIsTaken) {
  BasicListenerSlot<ThreadReaderRecords> slot;
  auto listener = std::make_shared<RecordingListener>();
  slot.Set(listener);
  ASSERT_EQ(slot.Lock(), listener);
  const ThreadReaderRecords::Record* const mine = ReaderRecordsTestPeer::ThisThreadsRecord();
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(slot.Lock(), listener);
  EXPECT_EQ(ReaderRecordsTestPeer::ThisThreadsRecord(), mine) << "a second Lock() took another record";

  const std::vector<ThreadReaderRecords::Record*> held = ReaderRecordsTestPeer::HoldEveryFreeRecord();
  std::shared_ptr<RtcMediaEventListener> heard;
  const ThreadReaderRecords::Record* taken = nullptr;
  std::thread([&] {
    heard = slot.Lock();
    taken = ReaderRecordsTestPeer::ThisThreadsRecord();
  }).join();
  EXPECT_EQ(heard, listener);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(std::find(held.begin(), held.end(), taken), held.end());
  EXPECT_FALSE(taken->owned.load()) << "the record of the thread that exited was not given back";
  EXPECT_EQ(taken->reading.load(), ThreadReaderRecords::kFree);
  for (ThreadReaderRecords::Record* record : held) {
    ReaderRecordsTestPeer::Let(*record);
  }
}

// Threads that end hand their records back, and later threads take those: many
// more threads than a chunk holds, one after another and in batches, leave the
// pool no larger than one batch needs.
TEST(ThreadReaderRecordsTest, ThreadsThatEndHandTheirRecordsToLaterThreads) {
  BasicListenerSlot<ThreadReaderRecords> slot;
  auto listener = std::make_shared<RecordingListener>();
  slot.Set(listener);
  const ReaderRecordsTestPeer::Census before = ReaderRecordsTestPeer::CountRecords();
  struct Case {
    int batch;
    int batches;
  };
  for (const Case& each : {Case{1, 3 * ReaderRecordsTestPeer::kRecordsPerChunk}, Case{16, 16}}) {
    for (int round = 0; round < each.batches; ++round) {
      std::vector<std::thread> threads;
      threads.reserve(static_cast<std::size_t>(each.batch));
      std::vector<std::shared_ptr<RtcMediaEventListener>> heard(static_cast<std::size_t>(each.batch));
      for (auto& one : heard) {
        threads.emplace_back([&] { one = slot.Lock(); });
      }
      for (std::thread& thread : threads) {
        thread.join();
      }
      for (const auto& one : heard) {
        ASSERT_EQ(one, listener);
      }
      ASSERT_EQ(ReaderRecordsTestPeer::CountRecords().owned, before.owned)
          << "batch " << each.batch << " round " << round << ": a thread that ended kept its record";
    }
  }
  EXPECT_LE(ReaderRecordsTestPeer::CountRecords().records, before.records + ReaderRecordsTestPeer::kRecordsPerChunk)
      << "the pool grew with the threads: their records were not taken again";
}

// A heavy barrier that fails leaves plain marks unseen: that Set() frees
// nothing, the readers fence themselves from then on, and later Set()s free
// again only once every thread that owns a record has marked with a fence.
TEST(ThreadReaderRecordsTest, AFailedHeavyBarrierFreesNothingUntilEveryReaderFencesItself) {
  if (!AsymmetricHeavyBarrierWorks()) {
    GTEST_SKIP() << "no heavy barrier here: the readers always fence themselves";
  }
  BasicListenerSlot<ThreadReaderRecords> slot;
  auto listener = std::make_shared<RecordingListener>();
  slot.Set(listener);
  ASSERT_EQ(slot.Lock(), listener);  // a plain mark of this thread's record
  // Another reader that marked plainly and then idles, owning its record.
  std::mutex mutex;
  std::condition_variable changed;
  int step = 0;
  std::shared_ptr<RtcMediaEventListener> heard;
  std::thread idler([&] {
    heard = slot.Lock();
    std::unique_lock<std::mutex> lock(mutex);
    step = 1;
    changed.notify_all();
    changed.wait(lock, [&] { return step == 2; });
    heard = slot.Lock();
    step = 3;
    changed.notify_all();
    changed.wait(lock, [&] { return step == 4; });
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return step == 1; });
  }
  {
    const ReaderRecordsTestPeer::HeavyBarrierFails failing;
    slot.Set(listener);
    EXPECT_EQ(Peer::Retired(slot), 1) << "freed after a failed heavy barrier, though nobody was seen marking";
    EXPECT_EQ(Peer::Spare(slot), nullptr);
    EXPECT_EQ(slot.Lock(), listener);  // this thread fences now
    slot.Set(listener);
    EXPECT_EQ(Peer::Retired(slot), 2) << "freed while a thread that marked plainly had not fenced since";
    {
      std::unique_lock<std::mutex> lock(mutex);
      step = 2;
      changed.notify_all();
      changed.wait(lock, [&] { return step == 3; });
    }
    EXPECT_EQ(heard, listener);
    slot.Set(listener);
    EXPECT_EQ(Peer::Retired(slot), 0) << "every reader fences itself: the scan is to be trusted";
    EXPECT_NE(Peer::Spare(slot), nullptr);
    {
      const std::lock_guard<std::mutex> lock(mutex);
      step = 4;
      changed.notify_all();
    }
    idler.join();
  }
  slot.Set(listener);
  EXPECT_EQ(Peer::Retired(slot), 0);
}
#endif

}  // namespace
}  // namespace tessaro::lumo::internal
