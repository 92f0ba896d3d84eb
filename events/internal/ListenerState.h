// ListenerState: the manager's listener slot and SetListener's registration,
// allocated once by the manager's constructor and held behind a pointer, so
// that RtcManager.h names neither type and no header of this folder is
// installed. The relays reach the slot through that pointer: one load more, of
// the manager's own line.
#pragma once

#include "events/internal/ListenerSlot.h"
#include "events/internal/SinkRegistration.h"

namespace tessaro::lumo::internal {

struct ListenerState {
  ListenerSlot slot;
  // SetListener's lock, and the registered QueuedListener's queue.
  SinkRegistration registration;
};

}  // namespace tessaro::lumo::internal
