// The listener functions of the C interface on one holder of tables: the same
// work in process (the library's one holder, registered with the manager) and
// in the broker's client (a holder per session, registered with the session).
#pragma once

#include <cstdint>

#include "capi/TableListener.h"
#include "capi/lumo_media_c.h"

namespace tessaro::lumo::capi {

// lumo_set_listener after its handle was checked. Throws std::bad_alloc.
lumo_status SetTable(ListenerHolder& holder, const ListenerHolder::Registration& registerListener,
                     const lumo_event_table* table, void* user);
// lumo_dispatch_events after its handle was checked; `counts` was cleared.
lumo_status DispatchEvents(ListenerHolder& holder, std::int32_t max_events, std::int32_t timeout_ms,
                           lumo_dispatch_counts* counts);
// lumo_get_event_handle after its handle was checked.
lumo_status GetEventHandle(ListenerHolder& holder, lumo_event_handle* handle);

}  // namespace tessaro::lumo::capi
