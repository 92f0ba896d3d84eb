#include "capi/CallGate.h"

#include <chrono>

namespace tessaro::lumo::capi {

namespace thread_passages {
constinit thread_local int counted LUMO_INITIAL_EXEC_TLS = 0;
constinit std::atomic<bool> readersFence{false};
constinit ThreadPassages records[kRecords];
}  // namespace thread_passages

bool (*CallGate::heavyBarrier_)() noexcept = internal::AsymmetricHeavyBarrier;

namespace {

using thread_passages::records;
using thread_passages::This;

// The record of threads that found none: never noted in, so never written.
constinit ThreadPassages noRecord{.depth = ThreadPassages::kDepth};

// A free record, or noRecord.
ThreadPassages& ClaimRecord() noexcept {
  for (ThreadPassages& record : records) {
    bool expected = false;
    if (!record.owned.load(std::memory_order_relaxed) &&
        record.owned.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) {
      return record;
    }
  }
  return noRecord;
}

// Whether the owner of every owned record passes by the shared count only.
bool EveryOwnerFences() noexcept {
  for (const ThreadPassages& record : records) {
    // Acquire: seeing `fenced` set shows every note its owner made before.
    if (record.owned.load(std::memory_order_seq_cst) && !record.fenced.load(std::memory_order_acquire)) {
      return false;
    }
  }
  return true;
}

}  // namespace

void thread_passages::GiveBack(ThreadPassages& record) noexcept {
  if (&record == &noRecord) {
    return;
  }
  record.fenced.store(false, std::memory_order_relaxed);
  // Release: a writer that sees the next owner sees `fenced` cleared.
  record.owned.store(false, std::memory_order_release);
  This::Set(&noRecord);  // any later passage of the exiting thread goes by the count
}

void CallGate::Passage::EnterCounted(CallGate& gate) noexcept {
  ThreadPassages* record = This::Current();
  if (record == nullptr) {
    record = internal::AsymmetricHeavyBarrierWorks() ? &ClaimRecord() : &noRecord;
    This::Set(record);
  }
  if (record->depth < ThreadPassages::kDepth) {
    // seq_cst: a thread that claimed its record after a watcher switched to the
    // count sees the switch (EveryOwnerFences() read the record unowned).
    if (!thread_passages::readersFence.load(std::memory_order_seq_cst)) {
      EnterNoted(*record, gate);
      return;
    }
    if (!record->fenced.load(std::memory_order_relaxed)) {
      // After every note of this thread: a watcher that sees it sees them.
      record->fenced.store(true, std::memory_order_release);
    }
  }
  // The count and the closed flag, the count and Close() then Empty(): a Dekker pair.
  gate.counted_.fetch_add(1, std::memory_order_seq_cst);
  if (gate.closed_.load(std::memory_order_seq_cst)) {
    gate.counted_.fetch_sub(1, std::memory_order_seq_cst);
    if (gate.watched_.load(std::memory_order_seq_cst)) {
      gate.WakeWaiters();
    }
    return;
  }
  ++thread_passages::counted;
  gate_ = &gate;
}

void CallGate::Passage::LeaveCounted() noexcept {
  --thread_passages::counted;
  gate_->counted_.fetch_sub(1, std::memory_order_seq_cst);
  if (gate_->watched_.load(std::memory_order_seq_cst)) {
    gate_->WakeWaiters();
  }
}

void CallGate::WakeWaiters() noexcept {
  const std::lock_guard<std::mutex> lock(mutex_);
  emptied_.notify_all();
}

bool CallGate::NotesSeen() noexcept {
  if (notesSeen_.load(std::memory_order_acquire)) {
    return true;
  }
  // Before the heavy barrier: a passage that leaves after it wakes the waiters.
  watched_.store(true, std::memory_order_seq_cst);
  bool seen = true;
  if (!internal::AsymmetricHeavyBarrierWorks()) {
    // No record was ever taken: every passage went by the count.
  } else if (thread_passages::readersFence.load(std::memory_order_seq_cst)) {
    seen = heavyBarrier_() || EveryOwnerFences();
  } else if (!heavyBarrier_()) {
    thread_passages::readersFence.store(true, std::memory_order_seq_cst);
    seen = EveryOwnerFences();
  }
  if (seen) {
    notesSeen_.store(true, std::memory_order_release);
  }
  return seen;
}

bool CallGate::NotedAnywhere() const noexcept {
  for (const ThreadPassages& record : records) {
    for (const auto& note : record.gates) {
      if (note.load(std::memory_order_acquire) == this) {
        return true;
      }
    }
  }
  return false;
}

bool CallGate::Empty() noexcept {
  return NotesSeen() && counted_.load(std::memory_order_seq_cst) == 0 && !NotedAnywhere();
}

void CallGate::WaitUntilEmpty() {
  std::unique_lock<std::mutex> lock(mutex_);
  ++waiting_;
  while (!Empty()) {
    if (notesSeen_.load(std::memory_order_acquire)) {
      emptied_.wait(lock);  // every passage that leaves wakes it
    } else {
      // The notes cannot be trusted yet: look again soon.
      emptied_.wait_for(lock, std::chrono::milliseconds(1));
    }
  }
  --waiting_;
}

bool CallGate::InsideCallback() noexcept {
  const ThreadPassages* const current = This::Current();
  return thread_passages::counted > 0 || (current != nullptr && current != &noRecord && current->depth > 0);
}

}  // namespace tessaro::lumo::capi
