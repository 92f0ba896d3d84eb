// SinkRegistration: the manager's SetListener around its listener slot, for
// listeners that name a sink (SinkProvider.h). The slot alone replaces a
// listener for the relays; a QueuedListener's queue must also learn that it
// was replaced, so that its next Dispatch delivers nothing queued before, nor
// what racing engine threads push to it afterwards.
//
// THREADS. Any thread, also from inside a listener operation. A lock orders
// concurrent calls, so that the sink told of a replacement is the one the slot
// held; it is held for the slot's Set() and the sinks' never-waiting steps only.
// Outside it, the call waits for a delivery of the replaced queue that runs on
// another thread (never on its own), as QueuedListener::SetTarget does.
//
// Internal: held by the manager behind a pointer (ListenerState.h); never installed.
#pragma once

#include <memory>
#include <mutex>

#include "events/RtcMediaEventListener.h"
#include "events/internal/ListenerSlot.h"

namespace tessaro::lumo::internal {

class SinkRegistration {
 public:
  // Makes `listener` (empty: none) the one `slot` hands the relays.
  void Set(ListenerSlot& slot, const std::shared_ptr<RtcMediaEventListener>& listener);

 private:
  std::mutex mutex_;
  // The registered listener's sink, when it names one.
  std::shared_ptr<RtcMediaEventListener> sink_;
};

}  // namespace tessaro::lumo::internal
