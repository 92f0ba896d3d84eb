// SharedReaderRecords: reader records that a ListenerSlot owns and any thread
// claims for the length of one read; the records of every platform without an
// asymmetric fence that this library trusts (Windows; wine's
// FlushProcessWriteBuffers does nothing).
//
// TECHNIQUE. A reader claims a free record with a compare-and-swap that writes
// the node it is about to read. The locked instruction is a full barrier, so the
// mark is visible before the reader's second look at the active node, and
// SeeMarks() has nothing to do. Each thread starts at its home record, picked by
// its stack's address, which is nearly always free; busy records are passed over;
// when every record is busy the pool grows by a chunk, so it ends as large as
// the number of threads inside Lock() at once.
//
// Internal: part of ListenerSlot; never installed.
#pragma once

#include <atomic>
#include <cstdint>

namespace tessaro::lumo::internal {

class SharedReaderRecords {
 public:
  static constexpr std::uintptr_t kFree = 0;

  // One record word per cache line, so that readers on different records share
  // none. Padded rather than aligned: an over-aligned member would move the
  // manager onto the aligned operator new.
  struct Record {
    std::atomic<std::uintptr_t> reading{kFree};  // the node being read, or kFree
    char padding[64 - sizeof(std::atomic<std::uintptr_t>)];
  };

  SharedReaderRecords() = default;
  SharedReaderRecords(const SharedReaderRecords&) = delete;
  SharedReaderRecords& operator=(const SharedReaderRecords&) = delete;
  // No Mark() may still be running.
  ~SharedReaderRecords();

  // A record claimed for `node`: the thread's home record, else the next free one.
  [[gnu::always_inline]] Record& Mark(std::uintptr_t node) const noexcept;
  static void Leave(Record& record) noexcept { record.reading.store(kFree, std::memory_order_release); }
  // Nothing to do: every claim is a full barrier.
  [[nodiscard]] bool SeeMarks() const noexcept { return true; }
  bool Marks(std::uintptr_t node) const noexcept;

 private:
  friend struct ReaderRecordsTestPeer;

  static constexpr unsigned kRecordsPerChunk = 64;
  struct Chunk {
    Record records[kRecordsPerChunk];
    std::atomic<Chunk*> next{nullptr};
  };

  // The entry of homes_ for the calling thread, picked by its stack's address.
  static unsigned HomeEntryForThisThread() noexcept;
  static bool TryClaim(Record& record, std::uintptr_t node) noexcept;
  [[gnu::noinline]] Record& ClaimAny(std::uintptr_t node, unsigned entry) const noexcept;
  void Grow() const noexcept;

  mutable Chunk pool_;
  // The record of the first chunk that a thread claimed last, by HomeEntryForThisThread().
  static constexpr unsigned kHomeEntries = 4096;
  mutable std::atomic<std::uint8_t> homes_[kHomeEntries] = {};
  static_assert(kRecordsPerChunk <= 256, "a home is one byte");
};

inline unsigned SharedReaderRecords::HomeEntryForThisThread() noexcept {
  int marker = 0;
  const auto page = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&marker) >> 12);
  return static_cast<unsigned>((page * 0x9E3779B97F4A7C15ull) >> 32) % kHomeEntries;
}

inline bool SharedReaderRecords::TryClaim(Record& record, std::uintptr_t node) noexcept {
  // Looked at first, so that a busy record's line is only read, never written.
  std::uintptr_t expected = kFree;
  return record.reading.load(std::memory_order_relaxed) == kFree &&
         record.reading.compare_exchange_strong(expected, node, std::memory_order_seq_cst);
}

inline SharedReaderRecords::Record& SharedReaderRecords::Mark(std::uintptr_t node) const noexcept {
  const unsigned entry = HomeEntryForThisThread();
  // Relaxed on purpose: the home is a hint, and the claim below orders itself.
  Record& record = pool_.records[homes_[entry].load(std::memory_order_relaxed) % kRecordsPerChunk];
  // The home record is nearly always free: claimed straight away.
  std::uintptr_t expected = kFree;
  return record.reading.compare_exchange_strong(expected, node, std::memory_order_seq_cst) ? record
                                                                                           : ClaimAny(node, entry);
}

}  // namespace tessaro::lumo::internal
