#include "events/internal/ThreadReaderRecords.h"

#if defined(LUMO_THREAD_READER_RECORDS)

#include <new>
#include <thread>

namespace tessaro::lumo::internal {

namespace thread_records {
constinit std::atomic<bool> readersFence{true};
constinit std::atomic<bool> heavyBarrierFailed{false};
}  // namespace thread_records

bool (*ThreadReaderRecords::heavyBarrier_)() noexcept = AsymmetricHeavyBarrier;

namespace {

using Record = ThreadReaderRecords::Record;

constexpr unsigned kRecordsPerChunk = ThreadReaderRecords::kRecordsPerChunk;
struct Chunk {
  Record records[kRecordsPerChunk];
  std::atomic<Chunk*> next{nullptr};
};

// The process's records: the first chunk here, more appended, never removed
// while the library is loaded.
class Pool {
 public:
  Pool() noexcept { thread_records::readersFence.store(!AsymmetricHeavyBarrierWorks(), std::memory_order_seq_cst); }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  // Runs when the library is unloaded (or the process exits): no Lock() can run
  // after an unload.
  ~Pool() {
    Chunk* chunk = first_.next.load(std::memory_order_acquire);
    while (chunk != nullptr) {
      Chunk* const next = chunk->next.load(std::memory_order_relaxed);
      delete chunk;
      chunk = next;
    }
  }

  const Chunk& first() const noexcept { return first_; }
  Chunk& first() noexcept { return first_; }

  // Appends a chunk; false when there is no memory for one.
  bool Grow() noexcept {
    // The plain operator new, as for every other allocation of the library, so
    // that a host's replacement of it sees matching calls.
    Chunk* fresh = nullptr;
    try {
      fresh = new Chunk;
    } catch (const std::bad_alloc&) {
      return false;
    }
    Chunk* last = &first_;
    for (;;) {
      Chunk* expected = nullptr;
      if (last->next.compare_exchange_strong(expected, fresh, std::memory_order_seq_cst)) {
        return true;
      }
      last = expected;
    }
  }

 private:
  Chunk first_;
};

Pool& ThePool() noexcept {
  static Pool pool;
  return pool;
}

// Release too: a writer that sees the new owner sees `fenced` cleared.
bool TryOwn(Record& record) noexcept {
  bool expected = false;
  return !record.owned.load(std::memory_order_relaxed) &&
         record.owned.compare_exchange_strong(expected, true, std::memory_order_acq_rel);
}

}  // namespace

namespace thread_records {
void GiveBack(Record& record) noexcept {
  record.fenced.store(false, std::memory_order_relaxed);
  record.owned.store(false, std::memory_order_release);
}
}  // namespace thread_records

ThreadReaderRecords::ThreadReaderRecords() noexcept { ThePool(); }

Record& ThreadReaderRecords::ClaimFree() noexcept {
  Pool& pool = ThePool();
  for (;;) {
    for (Chunk* chunk = &pool.first(); chunk != nullptr; chunk = chunk->next.load(std::memory_order_acquire)) {
      for (Record& record : chunk->records) {
        if (TryOwn(record)) {
          return record;
        }
      }
    }
    if (!pool.Grow()) {
      std::this_thread::yield();  // no memory: a thread that exits frees its record
    }
  }
}

void ThreadReaderRecords::Disown(Record& record) noexcept { thread_records::GiveBack(record); }

Record& ThreadReaderRecords::ClaimForThisThread() noexcept {
  Record& record = ClaimFree();
  thread_records::This::Set(&record);
  return record;
}

void ThreadReaderRecords::VisitRecords(void (*visit)(Record&, void*), void* context) noexcept {
  for (Chunk* chunk = &ThePool().first(); chunk != nullptr; chunk = chunk->next.load(std::memory_order_acquire)) {
    for (Record& record : chunk->records) {
      visit(record, context);
    }
  }
}

bool ThreadReaderRecords::EveryOwnerFences() noexcept {
  bool every = true;
  VisitRecords(
      [](Record& record, void* context) {
        // Acquire: seeing `fenced` set shows every plain mark its owner made.
        if (record.owned.load(std::memory_order_seq_cst) && !record.fenced.load(std::memory_order_acquire)) {
          *static_cast<bool*>(context) = false;
        }
      },
      &every);
  return every;
}

bool ThreadReaderRecords::SeeMarks() const noexcept {
  if (!thread_records::readersFence.load(std::memory_order_seq_cst)) {
    if (heavyBarrier_()) {
      return true;
    }
    thread_records::heavyBarrierFailed.store(true, std::memory_order_seq_cst);
    thread_records::readersFence.store(true, std::memory_order_seq_cst);
    return false;
  }
  if (!thread_records::heavyBarrierFailed.load(std::memory_order_seq_cst)) {
    return true;  // the readers' exchanges have always been full barriers
  }
  return heavyBarrier_() || EveryOwnerFences();
}

bool ThreadReaderRecords::Marks(std::uintptr_t node) const noexcept {
  // seq_cst, chunk links included, for the readers that fence themselves: their
  // exchange and this load are the two sides of a Dekker pair. After a membarrier
  // acquire would do; on x86 both are a plain load.
  for (const Chunk* chunk = &ThePool().first(); chunk != nullptr; chunk = chunk->next.load(std::memory_order_seq_cst)) {
    for (const Record& record : chunk->records) {
      if (record.reading.load(std::memory_order_seq_cst) == node) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace tessaro::lumo::internal

#endif
