// ThreadReaderRecords: the reader records of every ListenerSlot on Linux and
// Windows, one record a thread, owned by it from its first Lock() until it exits.
//
// TECHNIQUE. A hazard pointer with an asymmetric fence. A reader marks the node
// it reads with a plain store into the record only it writes, and keeps the
// compiler from moving its second look at the active node above that store (the
// light barrier); the processor still may, and the writer takes that off it:
// before it scans the records, SeeMarks() runs the heavy barrier
// (AsymmetricBarrier.h), which makes every running thread of the process execute
// a full barrier. So a reader either made its mark visible before the scan reads it, or its second look came
// after that barrier and sees the switch. The per-event cost is a store and a
// load on the thread's own cache line: no locked instruction.
//
// WHY a record per thread: a plain store is safe only in a record that no other
// thread writes. Claiming a shared record would take a read-modify-write, and a
// locked instruction is exactly the full barrier this avoids. The record of this
// thread is found in one load (ThreadRecord.h).
//
// FALLBACK. Where no heavy barrier works (a kernel that refuses membarrier's
// expedited registration: before Linux 4.14, some sandboxes and emulators; under
// wine, a page that cannot be locked), readers mark with an atomic exchange, a
// full barrier of their own, and SeeMarks() does nothing.
// A heavy barrier that fails later leaves the marks made meanwhile unseen:
// SeeMarks() then answers false, so that Set() frees nothing in that round, and
// the readers fence themselves from then on. A reader that still marked with a
// plain store may be anywhere in its Lock(), though, so a later round trusts the
// scan only after a heavy barrier that worked, or once every owned record shows
// that its thread fences (`fenced`, set by its first fenced mark, which follows
// all its plain ones).
//
// LIFETIME. The records live in a pool of the process: a first chunk in static
// storage, more chunks when more threads than that have a record at once. A
// thread takes a free record at its first Lock() and gives it back when it exits
// (ThreadRecord.h), for the next new thread to take. Set() of any
// slot scans every record; a record marks at most one node at a time, and node
// addresses differ across live slots, so a mark made for one slot never hides a
// node of another, at worst delays its reclaiming.
//
// Internal: part of ListenerSlot; never installed.
#pragma once

#if defined(__linux__) || defined(_WIN32)
// Where a heavy barrier can be had; elsewhere ListenerSlot claims shared records.
#define LUMO_THREAD_READER_RECORDS 1

#include <atomic>
#include <cstdint>

#include "events/internal/AsymmetricBarrier.h"
#include "events/internal/ThreadRecord.h"

namespace tessaro::lumo::internal {

class ThreadReaderRecords {
 public:
  static constexpr std::uintptr_t kFree = 0;
  // Records the pool adds at a time.
  static constexpr unsigned kRecordsPerChunk = 64;

  // One thread's record, on a cache line of its own.
  struct Record {
    std::atomic<std::uintptr_t> reading{kFree};  // the node being read, or kFree
    std::atomic<bool> owned{false};              // taken by a live thread
    std::atomic<bool> fenced{false};             // its owner marks with exchanges only
    char padding[64 - sizeof(std::atomic<std::uintptr_t>) - 2 * sizeof(std::atomic<bool>)];
  };

  // Sets up the pool and the process's membarrier registration on first use.
  ThreadReaderRecords() noexcept;

  // This thread's record, now marking `node`. A second look at the active node
  // after this call either sees a switch made before the matching SeeMarks(), or
  // the scan after that SeeMarks() sees the mark.
  [[gnu::always_inline]] Record& Mark(std::uintptr_t node) const noexcept;
  // Clears the mark: the reader's reads of the node precede the node's reuse.
  static void Leave(Record& record) noexcept { record.reading.store(kFree, std::memory_order_release); }
  // Called by a writer after the nodes it is about to scan for were switched
  // away: when true, every mark made before their switch is visible after it;
  // when false, the scan must not be trusted (the heavy barrier failed).
  [[nodiscard]] bool SeeMarks() const noexcept;
  // Whether a record marks `node`.
  bool Marks(std::uintptr_t node) const noexcept;

 private:
  friend struct ReaderRecordsTestPeer;

  [[gnu::noinline]] static Record& ClaimForThisThread() noexcept;
  // A free record of the pool, now owned, growing the pool when none is free.
  static Record& ClaimFree() noexcept;
  static void Disown(Record& record) noexcept;
  // Whether the owner of every owned record marks with exchanges only.
  static bool EveryOwnerFences() noexcept;
  // The heavy barrier; the tests make it fail.
  static bool (*heavyBarrier_)() noexcept;
  // Calls visit(record, context) for every record of the pool.
  static void VisitRecords(void (*visit)(Record&, void*), void* context) noexcept;
};

namespace thread_records {
// Frees a record for another thread: when its thread exits, or a test's hold ends.
void GiveBack(ThreadReaderRecords::Record& record) noexcept;
// This thread's record, null until its first Lock() (ThreadRecord.h).
using This = ThreadRecord<ThreadReaderRecords::Record, GiveBack>;
// Readers fence themselves: the heavy barrier is unavailable, or failed once.
// Never cleared. Loaded seq_cst (a plain load on x86), so that a thread that
// claims a record after the switch sees it.
extern constinit std::atomic<bool> readersFence;
// The heavy barrier failed once, after readers had marked with plain stores.
extern constinit std::atomic<bool> heavyBarrierFailed;
}  // namespace thread_records

inline ThreadReaderRecords::Record& ThreadReaderRecords::Mark(std::uintptr_t node) const noexcept {
  Record* record = thread_records::This::Current();
  if (record == nullptr) [[unlikely]] {
    record = &ClaimForThisThread();
  }
  if (thread_records::readersFence.load(std::memory_order_seq_cst)) [[unlikely]] {
    if (!record->fenced.load(std::memory_order_relaxed)) {
      // After every plain mark of this thread: a writer that sees it sees them.
      record->fenced.store(true, std::memory_order_release);
    }
    record->reading.exchange(node, std::memory_order_seq_cst);
  } else {
    // Deliberately relaxed: SeeMarks()'s heavy barrier orders it against the scan.
    record->reading.store(node, std::memory_order_relaxed);
    AsymmetricLightBarrier();
  }
  return *record;
}

}  // namespace tessaro::lumo::internal

#endif
