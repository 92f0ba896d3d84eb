// The listener slot with readers preempted inside Lock(), held in place by the
// test: a writer never waits for them, a retired reference is freed by the last
// of them to leave, and the reader pool grows when every record is busy.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "events/ListenerSlot.h"
#include "tests/support/RecordingListener.h"

namespace tessaro::lumo {

// Marks and clears reader records as a reader inside Lock() would.
struct ListenerSlotTestPeer {
  static constexpr unsigned kFirstChunk = ListenerSlot::kReadersPerChunk;

  // A reader of the active reference, stopped between its mark and its lock().
  static void HoldRecord(ListenerSlot& slot, unsigned index) {
    slot.pool_.readers[index].reading.store(reinterpret_cast<std::uintptr_t>(slot.active_.load()));
  }
  // That reader leaving, as Lock() leaves.
  static void LeaveRecord(ListenerSlot& slot, unsigned index) {
    ListenerSlot::Reader& reader = slot.pool_.readers[index];
    slot.ReleaseReader(reader, reinterpret_cast<const ListenerSlot::Node*>(reader.reading.load()));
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
};

namespace {

using Peer = ListenerSlotTestPeer;
using lumo_test::RecordingListener;

TEST(ListenerSlotTest, SetReturnsWhileAReaderHoldsTheOldReferenceAndTheReaderLeavingFreesIt) {
  ListenerSlot slot;
  auto first = std::make_shared<RecordingListener>();
  auto second = std::make_shared<RecordingListener>();
  slot.Set(first);
  Peer::HoldRecord(slot, 5);

  slot.Set(second);  // returns, though the reader has not left
  EXPECT_EQ(Peer::Retired(slot), 1);
  EXPECT_EQ(slot.Lock(), second);
  EXPECT_EQ(Peer::Retired(slot), 1) << "freed while a reader still held it";

  Peer::LeaveRecord(slot, 5);
  EXPECT_EQ(Peer::Retired(slot), 0) << "the last reader out frees it";
  EXPECT_EQ(slot.Lock(), second);
  const std::weak_ptr<RecordingListener> watch = first;
  first.reset();
  EXPECT_TRUE(watch.expired());
}

TEST(ListenerSlotTest, ARetiredReferenceNobodyReadsIsFreedBySetItself) {
  ListenerSlot slot;
  auto first = std::make_shared<RecordingListener>();
  slot.Set(first);
  slot.Set(nullptr);
  EXPECT_EQ(Peer::Retired(slot), 0);
  EXPECT_EQ(slot.Lock(), nullptr);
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
  EXPECT_EQ(Peer::Retired(slot), 1) << "freed while one reader still held it";
  Peer::LeaveRecord(slot, Peer::kFirstChunk - 1);
  EXPECT_EQ(Peer::Retired(slot), 0);
  EXPECT_EQ(slot.Lock(), next);
}

}  // namespace
}  // namespace tessaro::lumo
