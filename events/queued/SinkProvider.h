// SinkProvider: a listener that names a sink for the manager to hold while the
// listener is registered, so that the relays call the sink without taking an
// owning reference per event: an owning reference is two read-modify-writes on
// the listener's control block, a line that every engine thread writes.
//
// The contract, which the manager relies on:
//  - the sink runs no host code and calls nothing of the library (an engine
//    thread calls it while it guards the manager's slot);
//  - the sink may outlive the listener: once the listener is gone the sink
//    holds nothing of the host and accepts events only to discard them;
//  - the manager stops calling the sink when the listener has expired, exactly
//    as it stops calling a listener it holds only weakly.
//
// The providers: QueuedListener, whose sink is its queue, and the C interface's
// queued registration, whose sink is a second enqueuer of the same queue. A sink
// that is also a RegisteredSink (QueuedListener's) hears of the provider's
// registration, so that a queue whose listener was replaced delivers nothing it
// held or still receives; the C interface's holder switches its queue's target
// itself, so its sink is a plain enqueuer.
#pragma once

#include <cstdint>
#include <memory>

#include "events/RtcMediaEventListener.h"

namespace tessaro::lumo::internal {

class SinkProvider {
 public:
  // The sink to call in place of this listener; the same one for its lifetime.
  virtual std::shared_ptr<RtcMediaEventListener> Sink() const noexcept = 0;

 protected:
  SinkProvider() = default;
  SinkProvider(const SinkProvider&) = default;
  SinkProvider& operator=(const SinkProvider&) = default;
  ~SinkProvider() = default;
};

// A sink that the manager tells of its provider's registration
// (SinkRegistration, under the manager's registration lock unless noted).
class RegisteredSink {
 public:
  // The provider is about to be registered: what reaches the sink is kept again.
  virtual void Registered() noexcept = 0;
  // The provider was just replaced: what the sink holds and whatever still
  // reaches it is discarded. Returns what to hand to WaitForReplaced().
  virtual std::uint64_t Replaced() noexcept = 0;
  // Without the lock, on the thread that replaced the provider: returns once
  // the delivery to the host that ran at Replaced() has returned, at once on
  // the thread that runs it.
  virtual void WaitForReplaced(std::uint64_t replacement) = 0;

 protected:
  RegisteredSink() = default;
  RegisteredSink(const RegisteredSink&) = default;
  RegisteredSink& operator=(const RegisteredSink&) = default;
  ~RegisteredSink() = default;
};

}  // namespace tessaro::lumo::internal
