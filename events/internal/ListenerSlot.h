// ListenerSlot: the manager's weak reference to the host's listener, guarded so
// that the host may replace it at any time while engine threads deliver events.
//
// OVERVIEW. Hazard pointers in their simplest form: one protected pointer per
// reader, and reclamation by the writer only. The weak reference lives in a
// node of its own; the active node is one atomic pointer. A reader (Lock(), run
// by every relay) marks the node it is about to read in a reader record, looks
// at the active node again, and reads the node only when it is still active.
// Set() publishes a new node and retires the old one; it then reclaims every
// retired node that no record marks. Engine threads never free a node and never
// allocate one: reclaiming, and the allocator with it, belongs to Set().
//
// WHY NOT the obvious designs (measured, DESIGN.md): libstdc++'s
// std::atomic<std::weak_ptr> takes a spin bit, three read-modify-writes per
// load, 10-20x slower than this from 8 threads, and ThreadSanitizer reports its
// load/store pair; a mutex around the weak_ptr makes every event write the
// mutex's line, about 2x slower than this at 64 threads, and a host thread
// preempted inside it stops every relay.
//
// INVARIANTS.
//  1. A node is written (its reference assigned or reset) only while it is in
//     no reader's hands: before it is published, and after Set() retired it and
//     found no record marking it.
//  2. A reader reads a node only after its record marks the node and a second
//     look found the node still active; it reads nothing once it clears the
//     record. So a node that a scan of the records finds unmarked after it was
//     retired is never read again: a later reader fails its second look.
//  3. Only Set() takes nodes off the retired list, whole, by one exchange, so
//     no two threads reclaim the same node. A node marked during the scan goes
//     back on the list for a later Set() or the destructor.
//  4. Bound: after Set() returns, the retired list holds only nodes that some
//     reader marked during its scan, so at most as many nodes as readers were
//     inside Lock() at once, plus those of Set()s running at the same time.
//     A reclaimed node becomes the spare, which the next Set() fills instead of
//     allocating; a second one found at once is freed.
//  5. A reused address is harmless: a reader whose second look finds the
//     address active reads whatever node is active there, under its mark, which
//     is exactly the protection it needs (2); a reader whose look fails reads
//     nothing.
//
// ORDERING (seq_cst where two threads must see each other, as in a Dekker pair).
//  | operation                              | pairs with                                    |
//  | Set: active_.exchange (seq_cst)        | Lock: second look at active_ (seq_cst)        |
//  | Lock: record claim, CAS (seq_cst)      | Set: scan of the records, IsRead (seq_cst)    |
//  |   either the reader sees the switch, or the writer sees the mark: never neither.      |
//  | Set: publish, active_.exchange         | Lock: first load of active_ (acquire): the    |
//  |                                        |   reference written before publication        |
//  | Lock: record cleared (release)         | Set: IsRead's load seeing it free: the reads  |
//  |                                        |   of the reader precede the node's reuse      |
//  | Lock: home entry (relaxed)             | nobody: only a hint of where to start looking |
//
// COST. Against a plain weak_ptr::lock() a reader adds the record claim, one
// locked instruction and so a full barrier, and the second look: 146
// instructions per event against 110 (callgrind, one thread), about 1.3x the
// time at one thread on these machines; that barrier is nearly all of it. An
// asymmetric fence (the reader's mark a plain store, the writer forcing a
// barrier on every thread: membarrier, FlushProcessWriteBuffers) would take it
// off the readers, at the price of a record each thread owns.
//
// LIVENESS. A reader never waits for another reader or for a writer: it claims
// a free record (its home record nearly always), passing busy ones over; when
// every record is busy, the pool grows by a chunk, so it ends as large as the
// number of threads inside Lock() at once. That growth is the only allocation
// of an engine thread here; only when it fails for lack of memory does a reader
// yield and look again. Set() never waits for a reader: it scans the records
// once and leaves marked nodes retired.
//
// A reader whose lock of the reference fails while the active node changed
// under it (Set() swapped and the host dropped the old listener at once) looks
// again at the new node, so an event that races a swap reaches the old listener
// (while it lives) or the new one, never neither. Once Set() returns, no Lock()
// hands out the replaced listener; an event that already holds an owning
// reference to it finishes on it.
//
// Holds no owning reference between events: a listener the host has dropped is
// not kept alive by the slot (an event in flight holds its own owning reference
// until that event returns). The weak reference of a node that a reader still
// marked when Set() replaced it lives on until a later Set() reclaims the node.
//
// Lock() is defined here and always inlined, its rare paths kept out of line: as
// an out-of-line call, which hands the owning reference back through memory, it
// cost a relay more than the guard does.
//
// Internal: the type of a manager field only; hosts never use it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "events/RtcMediaEventListener.h"

namespace tessaro::lumo::internal {

class ListenerSlot {
 public:
  ListenerSlot() = default;
  ListenerSlot(const ListenerSlot&) = delete;
  ListenerSlot& operator=(const ListenerSlot&) = delete;
  // No Lock() may still be running.
  ~ListenerSlot();

  // Replaces the listener; an empty pointer leaves none. Safe from any thread,
  // also from inside a listener operation; never waits for a reader. Allocates a
  // node only when there is no spare: std::bad_alloc leaves the old listener in
  // place.
  void Set(const std::shared_ptr<RtcMediaEventListener>& listener);

  // An owning reference to the listener, or empty when there is none or the host
  // has dropped it. Safe from any thread, concurrently with Set().
  // Always inlined into the relays: as an out-of-line call, which hands the
  // owning reference back through memory, it costs a relay more than the guard.
  [[gnu::always_inline]] std::shared_ptr<RtcMediaEventListener> Lock() const noexcept;

 private:
  // Stands in for readers preempted inside Lock() (tests/events/ListenerSlotTest.cpp).
  friend struct ListenerSlotTestPeer;

  // One weak reference, written only in no reader's hands (invariant 1). Padded
  // so that the reference has a cache line to itself, whatever the allocator
  // puts beside the node: the listener's control block, written by every event,
  // is often allocated right next to it.
  struct Node {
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
  // The rest of Lock() once `reader` marks `node` and a second look found it
  // active: locks its reference and leaves the record.
  [[gnu::always_inline]] std::shared_ptr<RtcMediaEventListener> LockMarked(Reader& reader,
                                                                           const Node& node) const noexcept;
  // LockMarked() once the lock of `node`'s reference failed: the listener that
  // replaced it, if Set() swapped meanwhile, else none.
  [[gnu::noinline]] std::shared_ptr<RtcMediaEventListener> LockFailed(Reader& reader, const Node& node) const noexcept;
  // Lock() once the active node changed under the record `claimed`: again, in a
  // loop, until a look at the active node holds.
  [[gnu::noinline]] std::shared_ptr<RtcMediaEventListener> LockAfterSwitch(Reader& claimed) const noexcept;
  void GrowPool() const noexcept;
  static void ReleaseReader(Reader& reader) noexcept;

  // A node for `listener`: the spare, else a new one.
  Node* NodeFor(const std::shared_ptr<RtcMediaEventListener>& listener);
  bool IsRead(const Node* node) const noexcept;
  void PushRetired(Node* node) noexcept;
  // Every retired node that no reader marks: emptied, kept as the spare or freed.
  void ReclaimUnread() noexcept;

  std::atomic<Node*> active_{nullptr};
  std::atomic<Node*> retired_{nullptr};
  std::atomic<Node*> spare_{nullptr};  // an emptied node for the next Set()
  // Keeps the records off the line that every reader reads above.
  char separation_[64 - 3 * sizeof(std::atomic<Node*>)];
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
  // Relaxed on purpose: the home is a hint, and the claim below orders itself.
  Reader& reader = pool_.readers[homes_[entry].load(std::memory_order_relaxed) % kReadersPerChunk];
  // The home record is nearly always free: claimed straight away.
  std::uintptr_t expected = kFree;
  return reader.reading.compare_exchange_strong(expected, node, std::memory_order_seq_cst)
             ? reader
             : ClaimAnyReader(node, entry);
}

inline void ListenerSlot::ReleaseReader(Reader& reader) noexcept {
  reader.reading.store(kFree, std::memory_order_release);
}

inline std::shared_ptr<RtcMediaEventListener> ListenerSlot::Lock() const noexcept {
  Node* const node = active_.load(std::memory_order_acquire);
  if (node == nullptr) {
    return {};
  }
  Reader& reader = ClaimReader(reinterpret_cast<std::uintptr_t>(node));
  // The mark is visible before this second look; a writer that switched away
  // meanwhile either sees the mark and leaves the node to this reader, or is
  // seen here.
  if (active_.load(std::memory_order_seq_cst) != node) {
    return LockAfterSwitch(reader);
  }
  return LockMarked(reader, *node);
}

inline std::shared_ptr<RtcMediaEventListener> ListenerSlot::LockMarked(Reader& reader,
                                                                       const Node& node) const noexcept {
  std::shared_ptr<RtcMediaEventListener> owner = node.reference.lock();
  if (owner == nullptr) {
    return LockFailed(reader, node);
  }
  ReleaseReader(reader);
  return owner;
}

}  // namespace tessaro::lumo::internal
