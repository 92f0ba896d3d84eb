#include "events/ListenerSlot.h"

#include <thread>

namespace tessaro::lumo {

namespace {

// Picks a guard for the calling thread from the address of its stack: threads run
// on separate stacks, so they mostly land on separate guards without thread-local
// storage.
unsigned GuardIndexForThisThread(unsigned guardCount) noexcept {
  int marker = 0;
  const auto page = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&marker) >> 12);
  return static_cast<unsigned>((page * 0x9E3779B97F4A7C15ull) >> 32) % guardCount;
}

}  // namespace

std::atomic<int>& ListenerSlot::ClaimGuard(int reference) const noexcept {
  unsigned index = GuardIndexForThisThread(kGuardCount);
  for (;;) {
    int expected = kFree;
    if (guards_[index].reading.compare_exchange_strong(expected, reference, std::memory_order_seq_cst)) {
      return guards_[index].reading;
    }
    index = (index + 1) % kGuardCount;
  }
}

std::shared_ptr<RtcMediaEventListener> ListenerSlot::Lock() const noexcept {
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

void ListenerSlot::WaitUntilUnread(int reference) const noexcept {
  for (const Guard& guard : guards_) {
    while (guard.reading.load(std::memory_order_seq_cst) == reference) {
      std::this_thread::yield();
    }
  }
}

void ListenerSlot::Set(const std::shared_ptr<RtcMediaEventListener>& listener) {
  const std::lock_guard<std::mutex> lock(writer_);
  const int previous = active_.load(std::memory_order_relaxed);
  int next = kNone;
  // Any pointer with a control block is kept, so that its weak count is raised as
  // a plain weak reference would raise it; an empty one leaves no listener.
  if (listener.use_count() > 0) {
    next = previous == 0 ? 1 : 0;
    references_[next] = listener;
  }
  active_.store(next, std::memory_order_seq_cst);
  if (previous != kNone) {
    WaitUntilUnread(previous);
    references_[previous].reset();
  }
}

}  // namespace tessaro::lumo
