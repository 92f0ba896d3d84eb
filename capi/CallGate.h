// CallGate: lets one table's callbacks in until it is closed, and lets whoever
// closed it wait until every callback that got in has returned.
//
// TECHNIQUE. The manager's listener slot's (events/internal/ThreadReaderRecords.h):
// each thread that passes gates owns a record, a cache line only it writes, that
// notes the gates it is inside, outermost first. A passage notes its gate there
// with a plain store, then (after the light barrier, AsymmetricBarrier.h) looks
// whether the gate is closed, and runs only when it is not. Close() sets that
// flag; the first who then asks whether the gate is empty runs the heavy barrier
// before it scans the records. So either the scan sees the passage, or the
// passage sees the gate closed: never neither. Leaving clears the note with a
// plain store and, once somebody watches the gate, wakes the waiters. A callback
// writes nothing that another engine thread writes, and takes no locked
// instruction.
//
// FALLBACK. A shared count of passages, a read-modify-write in and one out, for
// a passage that cannot note its gate: where no heavy barrier works, a thread
// that found every record taken, passages nested deeper than a record notes, and
// from the first heavy barrier that fails on (then the readers fence themselves:
// a gate is taken to be empty only once a heavy barrier worked after it closed,
// or every thread that owns a record has passed by the count since, which
// follows all its notes; a wait lasts until then).
//
// Nested passages are one thread's (a callback that causes an event), so they
// end in the reverse order.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "events/internal/AsymmetricBarrier.h"
#include "events/internal/ThreadRecord.h"

namespace tessaro::lumo::capi {

class CallGate;

// One thread's notes of the gates it is inside, on a cache line of its own.
struct alignas(64) ThreadPassages {
  static constexpr int kDepth = 4;
  std::atomic<const CallGate*> gates[kDepth] = {};
  int depth = 0;                    // notes in use; the owner's alone
  std::atomic<bool> owned{false};   // taken by a live thread
  std::atomic<bool> fenced{false};  // its owner passes by the shared count only
};

namespace thread_passages {
// Frees the record of a thread that exits, for a later thread.
void GiveBack(ThreadPassages& record) noexcept;
// This thread's record, found in one load (ThreadRecord.h): null until its first
// passage; a stand-in that notes nothing where it got none, and once it exits.
using This = internal::ThreadRecord<ThreadPassages, GiveBack>;
// Passages by the shared count on this thread (FALLBACK only: with mingw a call
// into emulated TLS).
extern constinit thread_local int counted LUMO_INITIAL_EXEC_TLS;
// Passages go by the shared count: a heavy barrier failed. Never cleared.
extern constinit std::atomic<bool> readersFence;
// The records of the process's threads. A thread that finds none free passes by
// the shared count for good; so do all where no heavy barrier works.
constexpr int kRecords = 256;
extern constinit ThreadPassages records[kRecords];
}  // namespace thread_passages

class CallGate {
 public:
  // One passage: in when the gate was open, out at the end of its scope. While it
  // is in, the calling thread counts as inside a callback.
  class Passage {
   public:
    [[gnu::always_inline]] explicit Passage(CallGate& gate) noexcept;
    [[gnu::always_inline]] ~Passage();
    Passage(const Passage&) = delete;
    Passage& operator=(const Passage&) = delete;
    // False when the gate was closed: the callback must not run.
    explicit operator bool() const { return gate_ != nullptr; }

   private:
    // The passage noted in this thread's `record`.
    [[gnu::always_inline]] void EnterNoted(ThreadPassages& record, CallGate& gate) noexcept;
    // The passage by the shared count, when no note could be made (FALLBACK);
    // claims this thread's record at its first passage.
    [[gnu::noinline]] void EnterCounted(CallGate& gate) noexcept;
    [[gnu::noinline]] void LeaveCounted() noexcept;

    CallGate* gate_ = nullptr;
    ThreadPassages* record_ = nullptr;  // where the passage is noted, if it is
  };

  CallGate() = default;
  CallGate(const CallGate&) = delete;
  CallGate& operator=(const CallGate&) = delete;

  // No passage begins after this returns.
  void Close() noexcept { closed_.store(true, std::memory_order_seq_cst); }
  // Returns once every passage that began has ended.
  void WaitUntilEmpty();
  // True when no passage is in; once closed, it stays so. Only after Close().
  bool Empty() noexcept;

  // True while the calling thread is inside a passage of any gate.
  static bool InsideCallback() noexcept;

 private:
  // Sees who waits, makes heavy barriers fail (tests/capi/ListenerHolderTest.cpp).
  friend struct CallGateTestPeer;

  // Wakes the waiters, if any, after a passage ended.
  [[gnu::noinline]] void WakeWaiters() noexcept;
  // Whether every note of a passage of this gate is visible: runs the heavy
  // barrier once after Close(); false while that cannot be trusted (FALLBACK).
  bool NotesSeen() noexcept;
  // Whether a record notes this gate.
  bool NotedAnywhere() const noexcept;

  static bool (*heavyBarrier_)() noexcept;

  std::atomic<bool> closed_{false};
  std::atomic<bool> watched_{false};  // somebody asked whether it is empty
  std::atomic<bool> notesSeen_{false};
  std::atomic<std::uint32_t> counted_{0};  // passages by the shared count
  std::mutex mutex_;
  std::condition_variable emptied_;
  int waiting_ = 0;  // threads inside WaitUntilEmpty(), under mutex_
};

inline CallGate::Passage::Passage(CallGate& gate) noexcept {
  ThreadPassages* const record = thread_passages::This::Current();
  if (record != nullptr && record->depth < ThreadPassages::kDepth &&
      !thread_passages::readersFence.load(std::memory_order_seq_cst)) [[likely]] {
    EnterNoted(*record, gate);
  } else {
    EnterCounted(gate);
  }
}

inline void CallGate::Passage::EnterNoted(ThreadPassages& record, CallGate& gate) noexcept {
  std::atomic<const CallGate*>& note = record.gates[record.depth];
  // Deliberately relaxed: the heavy barrier of whoever watches orders it.
  note.store(&gate, std::memory_order_relaxed);
  internal::AsymmetricLightBarrier();
  if (gate.closed_.load(std::memory_order_seq_cst)) [[unlikely]] {
    note.store(nullptr, std::memory_order_release);
    internal::AsymmetricLightBarrier();
    if (gate.watched_.load(std::memory_order_seq_cst)) {
      gate.WakeWaiters();  // a waiter may have seen the note
    }
    return;
  }
  ++record.depth;
  gate_ = &gate;
  record_ = &record;
}

inline CallGate::Passage::~Passage() {
  if (record_ != nullptr) [[likely]] {
    --record_->depth;
    // Release: the callback's work precedes the gate's being seen empty.
    record_->gates[record_->depth].store(nullptr, std::memory_order_release);
    internal::AsymmetricLightBarrier();
    if (gate_->watched_.load(std::memory_order_seq_cst)) [[unlikely]] {
      gate_->WakeWaiters();
    }
  } else if (gate_ != nullptr) {
    LeaveCounted();
  }
}

}  // namespace tessaro::lumo::capi
