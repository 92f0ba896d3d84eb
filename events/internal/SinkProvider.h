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
// QueuedListener is the one provider: its sink is its queue.
#pragma once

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

}  // namespace tessaro::lumo::internal
