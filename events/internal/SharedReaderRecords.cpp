#include "events/internal/SharedReaderRecords.h"

#include <new>
#include <thread>

namespace tessaro::lumo::internal {

SharedReaderRecords::~SharedReaderRecords() {
  Chunk* chunk = pool_.next.load(std::memory_order_acquire);
  while (chunk != nullptr) {
    Chunk* const next = chunk->next.load(std::memory_order_relaxed);
    delete chunk;
    chunk = next;
  }
}

SharedReaderRecords::Record& SharedReaderRecords::ClaimAny(std::uintptr_t node, unsigned entry) const noexcept {
  const unsigned home = homes_[entry].load(std::memory_order_relaxed);
  for (;;) {
    for (unsigned step = 1; step < kRecordsPerChunk; ++step) {
      const unsigned index = (home + step) % kRecordsPerChunk;
      if (TryClaim(pool_.records[index], node)) {
        homes_[entry].store(static_cast<std::uint8_t>(index), std::memory_order_relaxed);
        return pool_.records[index];
      }
    }
    // The first chunk is full: more threads are inside Lock() than it has records.
    for (Chunk* chunk = pool_.next.load(std::memory_order_acquire); chunk != nullptr;
         chunk = chunk->next.load(std::memory_order_acquire)) {
      for (Record& record : chunk->records) {
        if (TryClaim(record, node)) {
          return record;
        }
      }
    }
    if (TryClaim(pool_.records[home], node)) {
      return pool_.records[home];
    }
    Grow();
  }
}

void SharedReaderRecords::Grow() const noexcept {
  // The plain operator new, as for every other allocation here, so that a host's
  // replacement of it (without the nothrow form) sees matching calls.
  Chunk* fresh = nullptr;
  try {
    fresh = new Chunk;
  } catch (const std::bad_alloc&) {
    std::this_thread::yield();  // no memory: let a busy reader finish and free its record
    return;
  }
  Chunk* last = &pool_;
  while (Chunk* next = last->next.load(std::memory_order_acquire)) {
    last = next;
  }
  Chunk* expected = nullptr;
  if (!last->next.compare_exchange_strong(expected, fresh, std::memory_order_seq_cst)) {
    delete fresh;  // another reader grew the pool meanwhile; its chunk serves the next pass
  }
}

bool SharedReaderRecords::Marks(std::uintptr_t node) const noexcept {
  // seq_cst throughout, chunk links included: a reader that claimed a record in a
  // chunk it just appended is seen, or sees the switch.
  for (const Chunk* chunk = &pool_; chunk != nullptr; chunk = chunk->next.load(std::memory_order_seq_cst)) {
    for (const Record& record : chunk->records) {
      if (record.reading.load(std::memory_order_seq_cst) == node) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace tessaro::lumo::internal
