// EventQueue: a bounded queue of owned event copies that engine threads fill and
// one host thread drains, delivering each to the current target listener.
//
// Storage is a ring of slots allocated up front: an event whose texts fit the
// standard library's short-string size is queued without allocating. A mutex
// guards the ring. It keeps one order for all engine threads (the order in which
// they reached the queue), which a multi-producer lock-free queue such as
// moodycamel::ConcurrentQueue does not: it orders per producer only, and hands
// out a later event of one thread before an earlier one of another.
//
// Invariants, under `mutex_`:
//  1. count_ <= slots_.size() and bytes_ <= maxBytes_: memory stays at the
//     capacity whatever the engine does. An event that does not fit is dropped
//     and counted in dropped_.
//  2. The signal is raised exactly while count_ > 0.
//  3. Every queued event belongs to generation_ (the current target). A switch
//     of target discards and counts the queued events, and events pushed for an
//     older generation afterwards are discarded and counted too.
//  4. One thread dispatches at a time (dispatchMutex_, tried, never waited for).
//  5. Once closed_, the queue stays empty and without a target. While detached_
//     (its listener replaced in the manager) it stays empty, target kept.
//  6. running_ is true while a batch taken under generation runningGeneration_
//     is delivered, with the lock released. A dispatch moves up to kBatch events
//     out of the ring at once (one lock hold for all of them); they stay counted
//     in bytes_ until delivered, and each is delivered only while
//     currentGeneration_ is still the batch's.
// The counts are handed to the next Dispatch() and restart at 0.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "events/RtcMediaEventListener.h"
#include "events/queued/QueuedEvent.h"
#include "events/queued/WakeSignal.h"

namespace tessaro::lumo::internal {

// How much an EventQueue holds; both must be above 0.
struct QueueCapacity {
  static constexpr std::size_t kDefaultEvents = 1024;
  static constexpr std::size_t kDefaultBytes = std::size_t{1024} * 1024;

  std::size_t events = kDefaultEvents;
  // Bytes of owned texts and entry lists.
  std::size_t bytes = kDefaultBytes;
};

class EventQueue {
 public:
  using Capacity = QueueCapacity;
  // A producer that always belongs to the current target.
  static constexpr std::uint64_t kAnyGeneration = 0;
  static constexpr std::chrono::milliseconds kWaitForever{-1};

  // The ring for a capacity, built before the queue's lock is taken.
  struct Storage {
    explicit Storage(Capacity capacity) : slots(CheckedEvents(capacity)), maxBytes(capacity.bytes) {}
    std::vector<QueuedEvent> slots;
    std::size_t maxBytes;
  };

  enum class DispatchStatus {
    kOk,
    // No target (the queue was switched to none): nothing delivered.
    kNoTarget,
    // Called from inside a delivery of this queue: nothing delivered.
    kNested,
    // Another thread is dispatching: nothing delivered, returned at once.
    kBusy,
  };

  struct DispatchResult {
    DispatchStatus status = DispatchStatus::kOk;
    int delivered = 0;
    // Events dropped because the queue was full, since the last dispatch.
    std::uint64_t dropped = 0;
    // Events discarded by switches of the target since the last dispatch.
    std::uint64_t discarded = 0;
  };

  explicit EventQueue(Capacity capacity) : storage_(capacity) {}
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // Any thread. Queues a copy of host operation `Operation`'s arguments for
  // generation `generation` (kAnyGeneration: the current one).
  template <auto Operation, typename... Args>
  void Push(std::uint64_t generation, const Args&... args) noexcept {
    const std::size_t bytes = (OwnedBytes(args) + ... + std::size_t{0});
    const std::lock_guard<std::mutex> lock(mutex_);
    if (closed_ || detached_ || (generation != kAnyGeneration && generation != generation_)) {
      ++discarded_;
      return;
    }
    if (count_ == storage_.slots.size() || bytes > storage_.maxBytes - bytes_) {
      ++dropped_;
      return;
    }
    QueuedEvent& slot = storage_.slots[SlotIndex(count_)];
    try {
      EventWriter writer(slot);
      (writer.Put(args), ...);
    } catch (...) {
      Empty(slot);
      ++dropped_;
      return;
    }
    slot.deliver = &Deliver<Operation>;
    slot.generation = generation_;
    slot.bytes = bytes;
    bytes_ += bytes;
    if (++count_ == 1) {
      signal_.Raise();
      available_.notify_all();
    }
  }

  // The host's thread. Waits up to `timeout` (kWaitForever: no limit) for an
  // event, then delivers up to `maxEvents` queued ones in order through
  // `deliver(target, event)`, which answers whether the event was delivered (a
  // refused one counts as discarded). The lock is not held while delivering, so a
  // delivery may push, dispatch (kNested) or switch the target. An exception
  // from `deliver` leaves here; that event and the rest of its batch (up to 63
  // taken with it) are gone and counted as discarded, the others stay queued.
  template <typename DeliverFunction>
  DispatchResult Dispatch(int maxEvents, std::chrono::milliseconds timeout, DeliverFunction&& deliver) {
    if (maxEvents < 1) {
      throw std::invalid_argument("QueuedListener::Dispatch: maxEvents is " + std::to_string(maxEvents) +
                                  "; pass 1 or more");
    }
    if (timeout < kWaitForever) {
      throw std::invalid_argument("QueuedListener::Dispatch: the timeout is " + std::to_string(timeout.count()) +
                                  " ms; pass 0 or more, or kWaitForever (-1 ms)");
    }
    DispatchResult result;
    if (DispatchingOnThisThread()) {
      result.status = DispatchStatus::kNested;
      return result;
    }
    const std::unique_lock<std::mutex> only(dispatchMutex_, std::try_to_lock);
    if (!only.owns_lock()) {
      result.status = DispatchStatus::kBusy;
      return result;
    }
    const DispatcherScope dispatcher(dispatcher_);
    std::unique_lock<std::mutex> lock(mutex_);
    WaitForEventLocked(lock, timeout);
    if (target_ == nullptr) {
      result.status = DispatchStatus::kNoTarget;
    }
    int taken = 0;
    while (taken < maxEvents && count_ > 0 && target_ != nullptr) {
      const std::size_t batch = TakeBatchLocked(static_cast<std::size_t>(maxEvents - taken));
      taken += static_cast<int>(batch);
      result.delivered += DeliverBatchLocked(lock, batch, deliver);
    }
    result.dropped = std::exchange(dropped_, 0);
    result.discarded = std::exchange(discarded_, 0);
    return result;
  }

  // Any thread. Makes `target` (none: nullptr) the one the queued events go to:
  // the queued events are discarded and counted, and older producers' later
  // events too. `storage`, when given, becomes the ring and receives the old
  // one. The previous target moves to `previous`, for the caller to drop once
  // it holds no lock of its own. Returns the new generation. Never waits.
  std::uint64_t SwitchTarget(std::shared_ptr<RtcMediaEventListener> target, Storage* storage,
                             std::shared_ptr<RtcMediaEventListener>& previous) noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    return SwitchTargetLocked(std::move(target), storage, previous);
  }

  // Any thread, also inside a delivery of this queue (the owner dropped from
  // its own target's operation: that dispatch then delivers nothing more).
  // Empties the queue, releases the target into `previous` and discards every
  // later push: the queue's owner is gone, and whoever still holds the queue
  // only pushes to it.
  void Close(std::shared_ptr<RtcMediaEventListener>& previous) noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    SwitchTargetLocked(nullptr, nullptr, previous);
  }

  // Any thread. The listener owning the queue was replaced in the manager: the
  // queued events and every later push are discarded and counted, the target
  // stays, until Attach(). Returns the generation to wait for (see
  // WaitForOlderDeliveries). Never waits.
  std::uint64_t Detach() noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    detached_ = true;
    std::shared_ptr<RtcMediaEventListener> target = target_;
    std::shared_ptr<RtcMediaEventListener> same;
    const std::uint64_t generation = SwitchTargetLocked(std::move(target), nullptr, same);
    same.reset();  // target_ still holds it: no host destructor runs under the lock
    return generation;
  }

  // Any thread. The owning listener was registered again: pushes are queued.
  void Attach() noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    detached_ = false;
  }

  // Returns once no delivery taken before generation `generation` runs. Does not
  // wait from inside a delivery on this thread, of this queue or of another: that
  // delivery may be the one waited for, or its dispatcher may be waiting for
  // this thread's (two queues switching each other from inside).
  void WaitForOlderDeliveries(std::uint64_t generation) {
    if (DispatchesOnThisThread() > 0) {
      return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return !running_ || runningGeneration_ >= generation; });
  }

  bool DispatchingOnThisThread() const noexcept {
    return dispatcher_.load(std::memory_order_acquire) == std::this_thread::get_id();
  }

  WakeSignal& Signal() noexcept { return signal_; }

#if defined(_WIN32)
  // Each raise of the signal also posts `message` to `window` (nullptr: none).
  void PostTo(HWND window, UINT message) noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    signal_.PostTo(window, message);
  }
#endif

  // The queued events and their bytes, for tests and the never-dispatching host.
  std::pair<std::size_t, std::size_t> Held() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return {count_, bytes_};
  }

 private:
  static std::size_t CheckedEvents(Capacity capacity) {
    if (capacity.events == 0 || capacity.bytes == 0) {
      throw std::invalid_argument("QueuedListener: a capacity of " + std::to_string(capacity.events) + " events and " +
                                  std::to_string(capacity.bytes) + " bytes; give each above 0");
    }
    return capacity.events;
  }

  // The dispatches of any queue running on the calling thread (nested ones count).
  static int& DispatchesOnThisThread() noexcept {
    thread_local int dispatches = 0;
    return dispatches;
  }

  // Marks the calling thread as the dispatcher for the length of a dispatch.
  class DispatcherScope {
   public:
    explicit DispatcherScope(std::atomic<std::thread::id>& dispatcher) : dispatcher_(dispatcher) {
      dispatcher_.store(std::this_thread::get_id(), std::memory_order_release);
      ++DispatchesOnThisThread();
    }
    ~DispatcherScope() {
      --DispatchesOnThisThread();
      dispatcher_.store(std::thread::id(), std::memory_order_release);
    }
    DispatcherScope(const DispatcherScope&) = delete;
    DispatcherScope& operator=(const DispatcherScope&) = delete;

   private:
    std::atomic<std::thread::id>& dispatcher_;
  };

  // The slot `offset` places after the first queued one.
  std::size_t SlotIndex(std::size_t offset) const noexcept {
    const std::size_t index = head_ + offset;
    return index < storage_.slots.size() ? index : index - storage_.slots.size();
  }

  // Frees what a slot holds beyond itself.
  static void Empty(QueuedEvent& slot) noexcept {
    std::string().swap(slot.text);
    std::vector<EventEntry>().swap(slot.entries);
  }

  std::uint64_t SwitchTargetLocked(std::shared_ptr<RtcMediaEventListener> target, Storage* storage,
                                   std::shared_ptr<RtcMediaEventListener>& previous) noexcept {
    for (; count_ > 0; --count_) {
      Empty(storage_.slots[SlotIndex(0)]);
      head_ = SlotIndex(1);
      ++discarded_;
    }
    head_ = 0;
    bytes_ = 0;
    signal_.Clear();
    if (storage != nullptr) {
      std::swap(storage_, *storage);
    }
    previous = std::exchange(target_, std::move(target));
    ++generation_;
    currentGeneration_.store(generation_, std::memory_order_release);
    available_.notify_all();
    return generation_;
  }

  void WaitForEventLocked(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds timeout) {
    const auto ready = [this] { return count_ > 0 || target_ == nullptr; };
    if (timeout == kWaitForever) {
      available_.wait(lock, ready);
    } else if (timeout.count() > 0) {
      available_.wait_for(lock, timeout, ready);
    }
  }

  // Moves up to `most` of the first queued events (and kBatch at most) into
  // batch_, so that producers wait for the lock once per batch rather than once
  // per event. Their bytes still count until the batch is delivered.
  std::size_t TakeBatchLocked(std::size_t most) {
    const std::size_t taken = std::min({most, kBatch, count_});
    for (std::size_t k = 0; k < taken; ++k) {
      batch_[k] = std::move(storage_.slots[head_]);
      head_ = SlotIndex(1);
    }
    count_ -= taken;
    if (count_ == 0) {
      signal_.Clear();
    }
    return taken;
  }

  // Delivers batch_'s first `size` events with the lock released, each only
  // while the target is still the one they were taken for (a switch during the
  // batch discards the rest). Returns how many were delivered; the others count
  // as discarded. An exception from `deliver` discards the rest and leaves.
  template <typename DeliverFunction>
  int DeliverBatchLocked(std::unique_lock<std::mutex>& lock, std::size_t size, DeliverFunction& deliver) {
    const std::uint64_t generation = generation_;
    BatchProgress progress{size, 0, 0, 0};
    for (std::size_t k = 0; k < size; ++k) {
      progress.bytes += batch_[k].bytes;
    }
    running_ = true;
    runningGeneration_ = generation;
    const BatchEnd end(*this, progress);               // runs last, with the lock taken again
    const RunningScope running(*this, lock, target_);  // releases the lock meanwhile
    while (progress.handled < size) {
      QueuedEvent& event = batch_[progress.handled++];
      if (currentGeneration_.load(std::memory_order_acquire) == generation) {
        // A delivery that throws counts as delivered: the host had it.
        ++progress.delivered;
        if (!deliver(*running.target, event)) {
          --progress.delivered;
        }
      }
      Empty(event);
    }
    return static_cast<int>(progress.delivered);
  }

  struct BatchProgress {
    std::size_t size;
    std::size_t bytes;
    std::size_t handled;
    std::size_t delivered;
  };

  // After a batch, with the lock taken again: its bytes leave the count, and
  // what was not delivered (also after a delivery that threw) is emptied and
  // counted as discarded.
  class BatchEnd {
   public:
    BatchEnd(EventQueue& queue, const BatchProgress& progress) : queue_(queue), progress_(progress) {}
    ~BatchEnd() {
      for (std::size_t k = progress_.handled > 0 ? progress_.handled - 1 : 0; k < progress_.size; ++k) {
        Empty(queue_.batch_[k]);
      }
      queue_.bytes_ -= progress_.bytes;
      queue_.discarded_ += progress_.size - progress_.delivered;
    }
    BatchEnd(const BatchEnd&) = delete;
    BatchEnd& operator=(const BatchEnd&) = delete;

   private:
    EventQueue& queue_;
    const BatchProgress& progress_;
  };

  // Releases the lock for one delivery and takes it back after, whatever happens.
  // Its reference to the target goes before the lock is taken again: the last
  // one runs the host's destructor, which may call the library.
  class RunningScope {
   public:
    RunningScope(EventQueue& queue, std::unique_lock<std::mutex>& lock, std::shared_ptr<RtcMediaEventListener> t)
        : target(std::move(t)), queue_(queue), lock_(lock) {
      lock_.unlock();
    }
    ~RunningScope() {
      target.reset();
      lock_.lock();
      queue_.running_ = false;
      queue_.finished_.notify_all();
    }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

    std::shared_ptr<RtcMediaEventListener> target;

   private:
    EventQueue& queue_;
    std::unique_lock<std::mutex>& lock_;
  };

  // Events a dispatch takes out of the ring at a time.
  static constexpr std::size_t kBatch = 64;
  static constexpr std::size_t kCacheLine = 64;

  // Three groups on cache lines of their own: the producers' state under
  // mutex_, the dispatcher's own, and (past the end) whatever the queue is
  // embedded in, which producers read on every event.
  alignas(kCacheLine) std::mutex mutex_;
  std::condition_variable available_;  // an event was queued, or the target changed
  std::condition_variable finished_;   // a delivery ended
  Storage storage_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  std::size_t bytes_ = 0;
  std::uint64_t dropped_ = 0;
  std::uint64_t discarded_ = 0;
  std::uint64_t generation_ = 1;
  // generation_, for the dispatcher between the events of a batch.
  std::atomic<std::uint64_t> currentGeneration_{1};
  std::vector<QueuedEvent> batch_ = std::vector<QueuedEvent>(kBatch);
  std::uint64_t runningGeneration_ = 0;
  bool running_ = false;
  bool closed_ = false;
  bool detached_ = false;
  std::shared_ptr<RtcMediaEventListener> target_;
  WakeSignal signal_;

  alignas(kCacheLine) std::mutex dispatchMutex_;
  std::atomic<std::thread::id> dispatcher_{};
};

}  // namespace tessaro::lumo::internal
