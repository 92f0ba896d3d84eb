// The listener slot with readers preempted inside Lock(), held in place by the
// test: a writer never waits for them, a reader never frees, a retired reference
// is reclaimed by the first Set() after its last reader left, a replaced node is
// used again instead of allocating, the reader pool grows when every record is
// busy, and a reader that finds its listener dropped in the instant of a swap
// reaches the listener that replaced it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "events/internal/ListenerSlot.h"
#include "tests/support/AllocationFailure.h"
#include "tests/support/RecordingListener.h"

namespace tessaro::lumo::internal {

// Marks and clears reader records as a reader inside Lock() would.
struct ListenerSlotTestPeer {
  static constexpr unsigned kFirstChunk = ListenerSlot::kReadersPerChunk;

  // A reader of the active reference, stopped between its mark and its lock().
  static void HoldRecord(ListenerSlot& slot, unsigned index) {
    slot.pool_.readers[index].reading.store(reinterpret_cast<std::uintptr_t>(slot.active_.load()));
  }
  // That reader leaving, as Lock() leaves.
  static void LeaveRecord(ListenerSlot& slot, unsigned index) {
    ListenerSlot::ReleaseReader(slot.pool_.readers[index]);
  }
  static int Chunks(const ListenerSlot& slot) {
    int chunks = 0;
    for (const ListenerSlot::Chunk* chunk = &slot.pool_; chunk != nullptr; chunk = chunk->next.load()) {
      ++chunks;
    }
    return chunks;
  }
  static int Retired(const ListenerSlot& slot) {
    int retired = 0;
    for (const ListenerSlot::Node* node = slot.retired_.load(); node != nullptr; node = node->nextRetired) {
      ++retired;
    }
    return retired;
  }
  static const void* Active(const ListenerSlot& slot) { return slot.active_.load(); }
  static const void* Spare(const ListenerSlot& slot) { return slot.spare_.load(); }

  // A reader that passed its second look at the active node; then `meanwhile`
  // runs (a swap, the host dropping its listener) before the reader locks the
  // reference, as Lock() does from that point on.
  template <typename Meanwhile>
  static std::shared_ptr<RtcMediaEventListener> LockAfterSecondLook(ListenerSlot& slot, Meanwhile meanwhile) {
    ListenerSlot::Node* const node = slot.active_.load();
    ListenerSlot::Reader& reader = slot.ClaimReader(reinterpret_cast<std::uintptr_t>(node));
    EXPECT_EQ(slot.active_.load(), node);
    meanwhile();
    return slot.LockMarked(reader, *node);
  }
};

namespace {

using Peer = ListenerSlotTestPeer;
using lumo_test::RecordingListener;

TEST(ListenerSlotTest, SetReturnsWhileAReaderHoldsTheOldReferenceAndTheNextSetReclaimsItOnceTheReaderLeft) {
  ListenerSlot slot;
  auto first = std::make_shared<RecordingListener>();
  auto second = std::make_shared<RecordingListener>();
  slot.Set(first);
  Peer::HoldRecord(slot, 5);

  slot.Set(second);  // returns, though the reader has not left
  EXPECT_EQ(Peer::Retired(slot), 1);
  EXPECT_EQ(slot.Lock(), second);
  EXPECT_EQ(Peer::Retired(slot), 1) << "reclaimed while a reader still held it";

  Peer::LeaveRecord(slot, 5);
  EXPECT_EQ(Peer::Retired(slot), 1) << "a reader never reclaims: that is Set()'s work";
  EXPECT_EQ(slot.Lock(), second);
  slot.Set(second);
  EXPECT_EQ(Peer::Retired(slot), 0);
  EXPECT_EQ(slot.Lock(), second);
}

TEST(ListenerSlotTest, ARetiredNodeNobodyReadsIsTheSpareThatTheNextSetFillsWithoutAllocating) {
  ListenerSlot slot;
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

TEST(ListenerSlotTest, ReaderFindsARecordWhenEveryRecordOfTheFirstChunkIsHeld) {
  ListenerSlot slot;
  auto listener = std::make_shared<RecordingListener>();
  slot.Set(listener);
  for (unsigned index = 0; index < Peer::kFirstChunk; ++index) {
    Peer::HoldRecord(slot, index);
  }

  EXPECT_EQ(slot.Lock(), listener);
  EXPECT_EQ(Peer::Chunks(slot), 2);
  EXPECT_EQ(slot.Lock(), listener);
  EXPECT_EQ(Peer::Chunks(slot), 2) << "a free record in the grown pool is used again";

  auto next = std::make_shared<RecordingListener>();
  slot.Set(next);
  EXPECT_EQ(slot.Lock(), next);
  EXPECT_EQ(Peer::Retired(slot), 1);
  for (unsigned index = 0; index + 1 < Peer::kFirstChunk; ++index) {
    Peer::LeaveRecord(slot, index);
  }
  slot.Set(next);
  EXPECT_EQ(Peer::Retired(slot), 1) << "reclaimed while one reader still held it";
  Peer::LeaveRecord(slot, Peer::kFirstChunk - 1);
  slot.Set(next);
  EXPECT_EQ(Peer::Retired(slot), 0);
  EXPECT_EQ(slot.Lock(), next);
}

// The event that races a swap reaches the old listener while it lives, else the
// new one: never neither.
TEST(ListenerSlotTest, AReaderWhoseListenerWasSwappedAndDroppedAfterItsSecondLookGetsTheNewOne) {
  ListenerSlot slot;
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

}  // namespace
}  // namespace tessaro::lumo::internal
