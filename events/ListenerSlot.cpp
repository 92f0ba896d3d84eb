#include "events/ListenerSlot.h"

#include <thread>

namespace tessaro::lumo {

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
