#include "capi/CallGate.h"

namespace tessaro::lumo::capi {
namespace {

// Passages in on this thread (callbacks nest when one causes an event).
thread_local int passagesOnThisThread = 0;

}  // namespace

CallGate::Passage::Passage(CallGate& gate) : gate_(gate.Enter() ? &gate : nullptr) {
  if (gate_ != nullptr) {
    ++passagesOnThisThread;
  }
}

CallGate::Passage::~Passage() {
  if (gate_ != nullptr) {
    --passagesOnThisThread;
    gate_->Leave();
  }
}

bool CallGate::Enter() {
  std::uint32_t state = state_.load(std::memory_order_acquire);
  do {
    if ((state & kClosed) != 0) {
      return false;
    }
  } while (!state_.compare_exchange_weak(state, state + 1, std::memory_order_acq_rel, std::memory_order_acquire));
  return true;
}

void CallGate::Leave() {
  if (state_.fetch_sub(1, std::memory_order_acq_rel) == (kClosed | 1U)) {
    // The last one out of a closed gate; the waiter checks under the mutex.
    const std::lock_guard<std::mutex> lock(mutex_);
    emptied_.notify_all();
  }
}

void CallGate::Close() { state_.fetch_or(kClosed, std::memory_order_acq_rel); }

void CallGate::WaitUntilEmpty() {
  std::unique_lock<std::mutex> lock(mutex_);
  ++waiting_;
  emptied_.wait(lock, [this] { return Empty(); });
  --waiting_;
}

bool CallGate::InsideCallback() { return passagesOnThisThread > 0; }

}  // namespace tessaro::lumo::capi
