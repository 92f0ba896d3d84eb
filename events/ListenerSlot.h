// ListenerSlot: the manager's weak reference to the host's listener, guarded so
// that the host may replace it at any time while engine threads deliver events.
//
// OVERVIEW. Two weak references, one active. Set() fills the inactive one,
// switches over, waits until no event is still reading the old one, and resets
// it; so when Set() returns the replaced listener receives nothing new and its
// weak count is back where it was. An event already holding an owning reference
// to it finishes on it.
//
// Readers (the relays) take a guard before reading the active reference: one
// compare-and-swap on a guard word chosen by the reading thread, so threads
// mostly touch guard words of their own. With no listener set, Lock() costs one
// load. Lock() never blocks and never allocates; Set() serialises writers and
// waits only for readers inside Lock() itself, never for a host call.
//
// Lock() is defined here, inline: as an out-of-line call, which hands the owning
// reference back through memory, it cost a relay more than the guard does.
//
// Holds no owning reference between events: a listener the host has dropped is
// not kept alive, and events for it are dropped.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "events/RtcMediaEventListener.h"

namespace tessaro::lumo {

class ListenerSlot {
 public:
  ListenerSlot() = default;
  ListenerSlot(const ListenerSlot&) = delete;
  ListenerSlot& operator=(const ListenerSlot&) = delete;

  // Replaces the listener; an empty pointer leaves none. Safe from any thread.
  void Set(const std::shared_ptr<RtcMediaEventListener>& listener);

  // An owning reference to the listener, or empty when there is none or the host
  // has dropped it. Safe from any thread, concurrently with Set().
  std::shared_ptr<RtcMediaEventListener> Lock() const noexcept;

 private:
  static constexpr int kNone = -1;  // no listener set
  static constexpr int kFree = -1;  // a guard word that guards nothing
  static constexpr unsigned kGuardCount = 16;

  // One word per cache line, so that threads on different guards do not share one.
  struct Guard {
    std::atomic<int> reading{kFree};
    char padding[64 - sizeof(std::atomic<int>)];
  };

  // Picks a guard for the calling thread from the address of its stack: threads
  // run on separate stacks, so they mostly land on separate guards without
  // thread-local storage.
  static unsigned GuardIndexForThisThread() noexcept;
  // Marks a free guard, starting from the calling thread's, as reading `reference`.
  std::atomic<int>& ClaimGuard(int reference) const noexcept;
  void WaitUntilUnread(int reference) const noexcept;

  std::weak_ptr<RtcMediaEventListener> references_[2];
  std::atomic<int> active_{kNone};
  // Keeps the first guard word off the line that every reader reads above. Each
  // guard word is a whole line away from the next, so no two share a line.
  char separation_[64 - sizeof(std::atomic<int>)];
  mutable Guard guards_[kGuardCount];
  std::mutex writer_;
};

inline unsigned ListenerSlot::GuardIndexForThisThread() noexcept {
  int marker = 0;
  const auto page = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&marker) >> 12);
  return static_cast<unsigned>((page * 0x9E3779B97F4A7C15ull) >> 32) % kGuardCount;
}

inline std::atomic<int>& ListenerSlot::ClaimGuard(int reference) const noexcept {
  unsigned index = GuardIndexForThisThread();
  for (;;) {
    int expected = kFree;
    if (guards_[index].reading.compare_exchange_strong(expected, reference, std::memory_order_seq_cst)) {
      return guards_[index].reading;
    }
    index = (index + 1) % kGuardCount;
  }
}

inline std::shared_ptr<RtcMediaEventListener> ListenerSlot::Lock() const noexcept {
  int reference = active_.load(std::memory_order_seq_cst);
  while (reference != kNone) {
    std::atomic<int>& guard = ClaimGuard(reference);
    // The guard is visible before this second look; a writer that switched away
    // meanwhile either sees the guard and waits, or is seen here.
    const int now = active_.load(std::memory_order_seq_cst);
    if (now == reference) {
      std::shared_ptr<RtcMediaEventListener> owner = references_[reference].lock();
      guard.store(kFree, std::memory_order_release);
      return owner;
    }
    guard.store(kFree, std::memory_order_release);
    reference = now;
  }
  return {};
}

}  // namespace tessaro::lumo
