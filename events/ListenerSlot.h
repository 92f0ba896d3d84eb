// ListenerSlot: the manager's weak reference to the host's listener, guarded so
// that the host may replace it at any time while engine threads deliver events.
//
// OVERVIEW. The weak reference lives in a node of its own; the active node is one
// atomic pointer. Set() publishes a new node and retires the old one, and never
// waits: a retired node that no reader holds is freed at once, so the replaced
// listener's weak count is back where it was when Set() returns; one that a
// reader still holds (a reader preempted inside Lock()) goes on a list of retired
// nodes. A reader that leaves a node no longer active frees every retired node
// that nobody reads any more, so the last reader of a node frees it; a reader
// that left in the very instant of the switch is caught by the next Set() or by
// the slot's destruction. Readers of the active node never touch the list. Once
// Set() returns, no Lock() hands out the replaced listener; an event already
// holding an owning reference to it finishes on it.
//
// Readers (the relays) mark the node they are about to read in a reader record,
// then look at the active node again: a writer that switched away meanwhile
// either sees the mark or is seen here. Records are claimed for the length of
// one Lock() only, and passed over when busy: a reader never waits for another
// and never retries on a word another thread holds. Each reader starts from the
// record it last claimed, remembered in a small table by the address of its
// stack (threads run on separate stacks), so that threads that once met on a
// record part for good, without thread-local storage. When every record is busy
// the pool grows by a chunk, so it ends as large as the number of threads inside
// Lock() at once, whatever the number of threads. With no listener set, Lock()
// costs one load. Lock() never blocks and allocates only to grow the pool.
//
// Lock() is defined here, inline, its rare paths kept out of line: as an
// out-of-line call, which hands the owning reference back through memory, it
// cost a relay more than the guard does.
//
// Holds no owning reference between events: a listener the host has dropped is
// not kept alive, and events for it are dropped.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "events/RtcMediaEventListener.h"

namespace tessaro::lumo {

class ListenerSlot {
 public:
  ListenerSlot() = default;
  ListenerSlot(const ListenerSlot&) = delete;
  ListenerSlot& operator=(const ListenerSlot&) = delete;
  // No Lock() may still be running.
  ~ListenerSlot();

  // Replaces the listener; an empty pointer leaves none. Safe from any thread,
  // also from inside a listener operation; never waits for a reader. Allocates
  // the new reference's node: std::bad_alloc leaves the old listener in place.
  void Set(const std::shared_ptr<RtcMediaEventListener>& listener);

  // An owning reference to the listener, or empty when there is none or the host
  // has dropped it. Safe from any thread, concurrently with Set().
  std::shared_ptr<RtcMediaEventListener> Lock() const noexcept;

 private:
  // Stands in for readers preempted inside Lock() (tests/events/ListenerSlotTest.cpp).
  friend struct ListenerSlotTestPeer;

  // One weak reference, immutable once published. Padded so that the reference
  // has a cache line to itself, whatever the allocator puts beside the node: the
  // listener's control block, written by every event, is often allocated right
  // next to it.
  struct Node {
    explicit Node(const std::shared_ptr<RtcMediaEventListener>& listener) : reference(listener) {}
    char before[64];
    std::weak_ptr<RtcMediaEventListener> reference;
    Node* nextRetired = nullptr;  // on the list of retired nodes
    char after[128 - sizeof(std::weak_ptr<RtcMediaEventListener>) - sizeof(void*)];
  };

  // A reader record holds the address of the node it reads, or kFree.
  static constexpr std::uintptr_t kFree = 0;

  // One record word per cache line, so that readers on different records share
  // none. Padded rather than aligned: an over-aligned member would move the
  // manager onto the aligned operator new.
  struct Reader {
    std::atomic<std::uintptr_t> reading{kFree};
    char padding[64 - sizeof(std::atomic<std::uintptr_t>)];
  };
  static constexpr unsigned kReadersPerChunk = 64;
  struct Chunk {
    Reader readers[kReadersPerChunk];
    std::atomic<Chunk*> next{nullptr};
  };

  // The entry of homes_ for the calling thread, picked by its stack's address.
  static unsigned HomeEntryForThisThread() noexcept;
  static bool TryClaim(Reader& reader, std::uintptr_t node) noexcept;
  // Claims a free record for `node`: the thread's home record, else the next free one.
  Reader& ClaimReader(std::uintptr_t node) const noexcept;
  [[gnu::noinline]] Reader& ClaimAnyReader(std::uintptr_t node, unsigned entry) const noexcept;
  // Lock() once the active node changed under the record `claimed`: again, in a loop.
  [[gnu::noinline]] std::shared_ptr<RtcMediaEventListener> LockAfterSwitch(Reader& claimed) const noexcept;
  void GrowPool() const noexcept;
  // Leaves `reader`, which was claimed for `node`.
  void ReleaseReader(Reader& reader, const Node* node) const noexcept;
  // Leaves a node that is no longer active, then frees what nobody reads.
  [[gnu::noinline]] void LeaveRetired(Reader& reader) const noexcept;
  bool IsRead(const Node* node) const noexcept;
  // Frees `node` now if no reader holds it, else puts it on the retired list.
  void Retire(Node* node) const noexcept;
  void PushRetired(Node* node) const noexcept;
  // Frees every retired node that no reader holds any more.
  [[gnu::noinline]] void FreeUnreadRetired() const noexcept;

  std::atomic<Node*> active_{nullptr};
  mutable std::atomic<Node*> retired_{nullptr};
  // Keeps the records off the line that every reader reads above.
  char separation_[64 - 2 * sizeof(std::atomic<Node*>)];
  mutable Chunk pool_;
  // The record of the first chunk that a thread claimed last, by HomeEntryForThisThread().
  static constexpr unsigned kHomeEntries = 4096;
  mutable std::atomic<std::uint8_t> homes_[kHomeEntries] = {};
  static_assert(kReadersPerChunk <= 256, "a home is one byte");
};

inline unsigned ListenerSlot::HomeEntryForThisThread() noexcept {
  int marker = 0;
  const auto page = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&marker) >> 12);
  return static_cast<unsigned>((page * 0x9E3779B97F4A7C15ull) >> 32) % kHomeEntries;
}

inline bool ListenerSlot::TryClaim(Reader& reader, std::uintptr_t node) noexcept {
  // Looked at first, so that a busy record's line is only read, never written.
  std::uintptr_t expected = kFree;
  return reader.reading.load(std::memory_order_relaxed) == kFree &&
         reader.reading.compare_exchange_strong(expected, node, std::memory_order_seq_cst);
}

inline ListenerSlot::Reader& ListenerSlot::ClaimReader(std::uintptr_t node) const noexcept {
  const unsigned entry = HomeEntryForThisThread();
  Reader& reader = pool_.readers[homes_[entry].load(std::memory_order_relaxed) % kReadersPerChunk];
  // The home record is nearly always free: claimed straight away.
  std::uintptr_t expected = kFree;
  return reader.reading.compare_exchange_strong(expected, node, std::memory_order_seq_cst)
             ? reader
             : ClaimAnyReader(node, entry);
}

inline void ListenerSlot::ReleaseReader(Reader& reader, const Node* node) const noexcept {
  if (active_.load(std::memory_order_relaxed) == node) {
    reader.reading.store(kFree, std::memory_order_release);
  } else {
    LeaveRetired(reader);  // switched while this reader held the node
  }
}

inline std::shared_ptr<RtcMediaEventListener> ListenerSlot::Lock() const noexcept {
  Node* const node = active_.load(std::memory_order_acquire);
  if (node == nullptr) {
    return {};
  }
  const auto address = reinterpret_cast<std::uintptr_t>(node);
  Reader& reader = ClaimReader(address);
  // The mark is visible before this second look; a writer that switched away
  // meanwhile either sees the mark and leaves the node to this reader, or is
  // seen here.
  if (active_.load(std::memory_order_seq_cst) != node) {
    return LockAfterSwitch(reader);
  }
  std::shared_ptr<RtcMediaEventListener> owner = node->reference.lock();
  ReleaseReader(reader, node);
  return owner;
}

}  // namespace tessaro::lumo
