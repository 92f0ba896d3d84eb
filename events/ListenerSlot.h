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

}  // namespace tessaro::lumo
