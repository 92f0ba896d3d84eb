// tessaro::lumo::QueuedListener: events delivered on the host's own thread.
//
// OVERVIEW. Register a QueuedListener with RtcMediaManager::SetListener in place
// of your listener (the target). On the engine's threads it only queues an owned
// copy of each event (texts, lists, records). Your thread calls Dispatch(), which
// calls the target's operations, in the order the events reached the queue.
// Registering the target itself instead keeps the default delivery, on the
// engine's threads.
//
// THREADS. The target's operations run inside Dispatch(), on the thread that
// called it, so they may call any operation of the manager, including
// SetListener, SetTarget and Dispatch (which then delivers nothing: kNested).
// One thread dispatches at a time: a Dispatch() while another thread is inside
// one returns kBusy at once. WaitHandle() wakes an event loop while events wait.
//
// CAPACITY. The queue holds at most `events` events and `bytes` bytes of texts
// and entry lists (defaults 1024 and 1 MiB), allocated up front: memory stays at
// the capacity whatever the engine does, also when nobody dispatches. An event
// that does not fit is dropped; the next Dispatch() reports how many.
//
// LIFETIME. The manager holds the QueuedListener weakly, like any listener; the
// QueuedListener holds its target. Engine threads push to its queue, which the
// manager holds while the QueuedListener is registered, so that an event takes
// no owning reference of the QueuedListener (queued/SinkProvider.h). When the
// host drops the QueuedListener, it releases its target at once; the queue
// lives on, empty and discarding, until the manager's next SetListener. The
// host may drop it anywhere, also from inside its own target's operation
// during Dispatch(), registered or not.
//
// REPLACEMENT. SetTarget(), and the manager's SetListener replacing this
// QueuedListener, discard (and count) the events queued so far and, called from
// outside a delivery (of any QueuedListener on that thread), return only once a
// delivery to the previous target that was running has returned: afterwards no
// operation of the previous target starts. From inside a delivery they do not
// wait, so that two dispatchers switching each other's queue never wait for
// each other. Once replaced in the manager, the queue also discards what engine
// threads still push to it, until the QueuedListener is registered again
// (register it with one manager at a time). Do not call either while holding a
// lock that the target's operations take.
//
// Typical use:
//   auto queued = std::make_shared<tessaro::lumo::QueuedListener>(myListener);
//   manager->SetListener(queued);
//   // in the host's loop, when queued->WaitHandle() is signalled:
//   queued->Dispatch(64, std::chrono::milliseconds(0));
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>

#include "events/RtcMediaEventListener.h"
#include "events/queued/Enqueuer.h"
#include "events/queued/EventQueue.h"
#include "events/queued/SinkProvider.h"

namespace tessaro::lumo {

namespace internal {
// The queue, a base so that it is built before the Enqueuer that refers to it.
struct QueueHolder {
  explicit QueueHolder(EventQueue::Capacity capacity) : queue(capacity) {}
  EventQueue queue;
};

// A QueuedListener's queue and the enqueuer that the manager calls in its place.
class QueueSink final : public QueueHolder, public Enqueuer, public RegisteredSink {
 public:
  explicit QueueSink(EventQueue::Capacity capacity)
      : QueueHolder(capacity), Enqueuer(queue, EventQueue::kAnyGeneration) {}

  void Registered() noexcept override { queue.Attach(); }
  std::uint64_t Replaced() noexcept override { return queue.Detach(); }
  void WaitForReplaced(std::uint64_t replacement) override { queue.WaitForOlderDeliveries(replacement); }
};

// The sink, a base so that it is built before the Enqueuer that refers to its queue.
struct SinkHolder {
  explicit SinkHolder(EventQueue::Capacity capacity)
      : sink(std::make_shared<QueueSink>(capacity)), queue(sink->queue) {}
  std::shared_ptr<QueueSink> sink;
  EventQueue& queue;
};
}  // namespace internal

class QueuedListener final : private internal::SinkHolder, public internal::Enqueuer, public internal::SinkProvider {
 public:
  using Capacity = internal::QueueCapacity;
  using DispatchStatus = internal::EventQueue::DispatchStatus;
  using DispatchResult = internal::EventQueue::DispatchResult;
  // Linux: an eventfd descriptor, readable while events wait. Windows: an event
  // HANDLE, signalled while events wait.
  using NativeHandle = internal::WakeSignal::Native;
  static constexpr std::chrono::milliseconds kWaitForever = internal::EventQueue::kWaitForever;

  // Throws std::invalid_argument for a capacity of 0 events or 0 bytes.
  explicit QueuedListener(std::shared_ptr<RtcMediaEventListener> target, Capacity capacity = {})
      : SinkHolder(capacity), Enqueuer(queue, internal::EventQueue::kAnyGeneration) {
    std::shared_ptr<RtcMediaEventListener> none;
    queue.SwitchTarget(std::move(target), nullptr, none);
  }

  // Releases the target; the queue discards whatever still reaches it.
  ~QueuedListener() override {
    std::shared_ptr<RtcMediaEventListener> target;
    queue.Close(target);
  }

  QueuedListener(const QueuedListener&) = delete;
  QueuedListener& operator=(const QueuedListener&) = delete;

  // The host's thread. Waits up to `timeout` (kWaitForever: without limit; 0:
  // not at all) for an event, then delivers up to `maxEvents` queued events to
  // the target. Throws std::invalid_argument for maxEvents < 1 or a timeout
  // below -1 ms. Events are taken from the queue up to 64 at a time. An
  // exception thrown by the target leaves Dispatch(); that event is gone, and so
  // are the others taken with it (counted as discarded), the rest stay queued.
  // Without a target (SetTarget(nullptr)) it
  // returns kNoTarget at once. The counts of dropped and discarded events are
  // those since the previous Dispatch().
  DispatchResult Dispatch(int maxEvents, std::chrono::milliseconds timeout) {
    // The target may drop this QueuedListener: the queue stays until the end.
    const std::shared_ptr<internal::QueueSink> keep = sink;
    return keep->queue.Dispatch(maxEvents, timeout, [](RtcMediaEventListener& target, internal::QueuedEvent& event) {
      event.deliver(target, event);
      return true;
    });
  }

  // Any thread. Makes `target` (nullptr: none) the receiver of the events queued
  // from now on; see REPLACEMENT.
  void SetTarget(std::shared_ptr<RtcMediaEventListener> target) {
    std::shared_ptr<RtcMediaEventListener> previous;
    const std::uint64_t generation = queue.SwitchTarget(std::move(target), nullptr, previous);
    queue.WaitForOlderDeliveries(generation);
  }

  // A new handle of the queue's signal, which the caller owns and closes
  // (close() / CloseHandle()); closing it affects no other handle. -1 (Linux) or
  // nullptr (Windows) when the system gave none.
  NativeHandle WaitHandle() noexcept { return queue.Signal().Duplicate(); }

#if defined(_WIN32)
  // From now on, `message` is also posted to `window` each time the queue stops
  // being empty (nullptr: no more messages). Set it before events arrive.
  void PostTo(HWND window, UINT message) noexcept { queue.PostTo(window, message); }
#endif

  // The events queued now and their bytes.
  std::pair<std::size_t, std::size_t> Held() { return queue.Held(); }

 private:
  std::shared_ptr<RtcMediaEventListener> Sink() const noexcept override { return sink; }
};

}  // namespace tessaro::lumo
