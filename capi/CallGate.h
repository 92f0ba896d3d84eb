// CallGate: lets one table's callbacks in until it is closed, and lets whoever
// closed it wait until every callback that got in has returned.
//
// Callbacks pass it with one atomic read-modify-write each way and no lock, so
// callbacks on different engine threads run in parallel. Only the last one to
// leave a closed gate takes the gate's mutex, to wake the waiter.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tessaro::lumo::capi {

class CallGate {
 public:
  // One passage: in when the gate was open, out at the end of its scope. While it
  // is in, the calling thread counts as inside a callback.
  class Passage {
   public:
    explicit Passage(CallGate& gate);
    ~Passage();
    Passage(const Passage&) = delete;
    Passage& operator=(const Passage&) = delete;
    // False when the gate was closed: the callback must not run.
    explicit operator bool() const { return gate_ != nullptr; }

   private:
    CallGate* gate_;
  };

  // No passage begins after this returns.
  void Close();
  // Returns once every passage that began has ended.
  void WaitUntilEmpty();
  // True when no passage is in; once closed, it stays so.
  bool Empty() const { return (state_.load(std::memory_order_acquire) & ~kClosed) == 0; }

  // True while the calling thread is inside a passage of any gate.
  static bool InsideCallback();

 private:
  // Sees who waits (capi/tests/ListenerHolderTest.cpp).
  friend struct CallGateTestPeer;

  bool Enter();
  void Leave();

  static constexpr std::uint32_t kClosed = 1U << 31;
  std::atomic<std::uint32_t> state_{0};  // kClosed | the number of passages in
  std::mutex mutex_;
  std::condition_variable emptied_;
  int waiting_ = 0;  // threads inside WaitUntilEmpty(), under mutex_
};

}  // namespace tessaro::lumo::capi
