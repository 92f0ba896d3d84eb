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
// The records are a parameter (ReaderRecords): on Linux and Windows each thread
// owns one and marks it with a plain store, the writer forcing a barrier on every
// thread before it scans (ThreadReaderRecords.h, AsymmetricBarrier.h); elsewhere
// a reader claims a record of the slot's own pool with a compare-and-swap, a full
// barrier itself (SharedReaderRecords.h). Both are built and tested on Linux and
// Windows.
//
// WHY NOT the obvious designs (measured by `./dev.sh bench`, rows relay_text_*
// against mutex_text_* and atomic_weak_text_*, bench/RelayBench.cpp): libstdc++'s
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
//     back on the list for a later Set() or the destructor. The records'
//     SeeMarks() runs after that exchange, so after every node taken was
//     switched away, whichever Set() switched it.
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
//  | Lock: the record's mark (Mark())       | Set: SeeMarks(), then the scan (Marks())      |
//  |   either the reader sees the switch, or the writer sees the mark: never neither.      |
//  |   Shared records: the claim's CAS and seq_cst loads. Thread records: a plain store   |
//  |   and AsymmetricLightBarrier() in Mark(), AsymmetricHeavyBarrier() in SeeMarks()      |
//  |   (AsymmetricBarrier.h); an exchange where the heavy barrier is refused. A heavy      |
//  |   barrier that fails makes SeeMarks() false: that Set() frees nothing.                |
//  | Set: publish, active_.exchange         | Lock: first load of active_ (acquire): the    |
//  |                                        |   reference written before publication        |
//  | Lock: record cleared (release)         | Set: the scan's load seeing it free: the      |
//  |                                        |   reader's reads precede the node's reuse     |
//
// COST. Against a plain weak_ptr::lock() a reader adds its mark and the second
// look. With shared records the mark is a locked instruction, a full barrier:
// 146 instructions per event against 110 (callgrind, one thread), about 1.3x the
// time at one thread, nearly all of it the barrier. Thread records take the
// barrier off the readers (a plain store, one thread-local load) and put a
// membarrier, a few microseconds, on each Set().
//
// LIVENESS. A reader never waits for another reader or for a writer: it marks
// its own record or claims a free one, and the records' pool grows when none is
// free. That growth, and with thread records the C library's note of a thread's
// exit hook at its first Lock(), are the only allocations of an engine thread
// here; only when growth fails for lack of memory does a reader yield and look
// again. Set() never waits for a reader: it scans the records once and leaves
// marked nodes retired.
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
// SINKS. A listener that is a SinkProvider (QueuedListener) names a sink that
// the node holds strongly beside the weak reference. Borrow() hands a relay
// that sink while the listener has not expired, with no owning reference: the
// reader keeps its mark for the length of the call instead, so the node, and
// the sink with it, outlive the call (invariant 1). That is sound only because
// a sink runs no host code and never reaches a slot (SinkProvider.h): with
// thread records one mark is all a thread has.
//
// Lock() is defined here and always inlined, its rare paths kept out of line: as
// an out-of-line call, which hands the owning reference back through memory, it
// cost a relay more than the guard does.
//
// Internal: held by the manager behind a pointer (ListenerState.h); never installed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "events/RtcMediaEventListener.h"
#include "events/internal/SharedReaderRecords.h"
#include "events/internal/ThreadReaderRecords.h"

namespace tessaro::lumo::internal {

template <typename ReaderRecords>
class BasicListenerSlot {
 public:
  BasicListenerSlot() = default;
  BasicListenerSlot(const BasicListenerSlot&) = delete;
  BasicListenerSlot& operator=(const BasicListenerSlot&) = delete;
  // No Lock() may still be running.
  ~BasicListenerSlot();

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
  using Record = typename ReaderRecords::Record;

 public:
  // What Borrow() hands a relay for one call: an owning reference to the
  // listener, or the listener's sink under the reader's mark, which it leaves
  // when it goes.
  class Borrowed {
   public:
    Borrowed() noexcept = default;
    explicit Borrowed(std::shared_ptr<RtcMediaEventListener> owner) noexcept
        : owner_(std::move(owner)), listener_(owner_.get()) {}
    Borrowed(RtcMediaEventListener* sink, Record& record) noexcept : listener_(sink), record_(&record) {}
    ~Borrowed() {
      if (record_ != nullptr) {
        ReaderRecords::Leave(*record_);
      }
    }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;

    RtcMediaEventListener* get() const noexcept { return listener_; }
    explicit operator bool() const noexcept { return listener_ != nullptr; }

   private:
    std::shared_ptr<RtcMediaEventListener> owner_;
    RtcMediaEventListener* listener_ = nullptr;
    Record* record_ = nullptr;
  };

  // The listener to call for one event, as Lock() finds it, or its sink (see
  // SINKS). The caller must not reach any slot before the Borrowed goes.
  [[gnu::always_inline]] Borrowed Borrow() const noexcept;

  // True when no listener is set: a hint that the event may be dropped at once,
  // as Borrow() would drop it had it looked at the same instant.
  bool Vacant() const noexcept { return active_.load(std::memory_order_relaxed) == nullptr; }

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
    // The listener's sink, when it names one (SINKS).
    std::shared_ptr<RtcMediaEventListener> sink;
    Node* nextRetired = nullptr;  // on the list of retired nodes
    char after[128 - sizeof(std::weak_ptr<RtcMediaEventListener>) - sizeof(std::shared_ptr<RtcMediaEventListener>) -
               sizeof(void*)];
  };

  static std::uintptr_t Address(const Node* node) noexcept { return reinterpret_cast<std::uintptr_t>(node); }
  // The rest of Lock() once `record` marks `node` and a second look found it
  // active: locks its reference and leaves the record.
  [[gnu::always_inline]] std::shared_ptr<RtcMediaEventListener> LockMarked(Record& record,
                                                                           const Node& node) const noexcept;
  // The rest of Borrow() once `record` marks `node` and a second look found it
  // active: the sink under the mark, or what LockMarked() finds.
  [[gnu::always_inline]] Borrowed BorrowMarked(Record& record, const Node& node) const noexcept;
  // LockMarked() once the lock of `node`'s reference failed: the listener that
  // replaced it, if Set() swapped meanwhile, else none.
  [[gnu::noinline]] std::shared_ptr<RtcMediaEventListener> LockFailed(Record& record, const Node& node) const noexcept;
  // Lock() once the active node changed under `record`: again, in a loop, until a
  // look at the active node holds.
  [[gnu::noinline]] std::shared_ptr<RtcMediaEventListener> LockAfterSwitch(Record& record) const noexcept;

  // A node for `listener`: the spare, else a new one.
  Node* NodeFor(const std::shared_ptr<RtcMediaEventListener>& listener);
  void PushRetired(Node* node) noexcept;
  // Every retired node that no reader marks: emptied, kept as the spare or freed.
  void ReclaimUnread() noexcept;

  std::atomic<Node*> active_{nullptr};
  std::atomic<Node*> retired_{nullptr};
  std::atomic<Node*> spare_{nullptr};  // an emptied node for the next Set()
  // Keeps the records off the line that every reader reads above.
  char separation_[64 - 3 * sizeof(std::atomic<Node*>)];
  ReaderRecords records_;
};

template <typename ReaderRecords>
inline std::shared_ptr<RtcMediaEventListener> BasicListenerSlot<ReaderRecords>::Lock() const noexcept {
  Node* const node = active_.load(std::memory_order_acquire);
  if (node == nullptr) {
    return {};
  }
  Record& record = records_.Mark(Address(node));
  // The mark is ordered before this second look; a writer that switched away
  // meanwhile either sees the mark and leaves the node to this reader, or is
  // seen here.
  if (active_.load(std::memory_order_seq_cst) != node) {
    return LockAfterSwitch(record);
  }
  return LockMarked(record, *node);
}

template <typename ReaderRecords>
inline typename BasicListenerSlot<ReaderRecords>::Borrowed BasicListenerSlot<ReaderRecords>::Borrow() const noexcept {
  Node* const node = active_.load(std::memory_order_acquire);
  if (node == nullptr) {
    return {};
  }
  Record& record = records_.Mark(Address(node));
  if (active_.load(std::memory_order_seq_cst) != node) {
    return Borrowed(LockAfterSwitch(record));
  }
  return BorrowMarked(record, *node);
}

template <typename ReaderRecords>
inline typename BasicListenerSlot<ReaderRecords>::Borrowed BasicListenerSlot<ReaderRecords>::BorrowMarked(
    Record& record, const Node& node) const noexcept {
  if (node.sink == nullptr) {
    return Borrowed(LockMarked(record, node));
  }
  // A plain load of the use count: nothing is written on the listener's line.
  if (!node.reference.expired()) {
    return Borrowed(node.sink.get(), record);
  }
  return Borrowed(LockFailed(record, node));
}

template <typename ReaderRecords>
inline std::shared_ptr<RtcMediaEventListener> BasicListenerSlot<ReaderRecords>::LockMarked(
    Record& record, const Node& node) const noexcept {
  std::shared_ptr<RtcMediaEventListener> owner = node.reference.lock();
  if (owner == nullptr) {
    return LockFailed(record, node);
  }
  ReaderRecords::Leave(record);
  return owner;
}

extern template class BasicListenerSlot<SharedReaderRecords>;
#if defined(LUMO_THREAD_READER_RECORDS)
extern template class BasicListenerSlot<ThreadReaderRecords>;
using ListenerSlot = BasicListenerSlot<ThreadReaderRecords>;
#else
using ListenerSlot = BasicListenerSlot<SharedReaderRecords>;
#endif

}  // namespace tessaro::lumo::internal
