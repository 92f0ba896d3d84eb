// Queued delivery in process: dispatch on the host's thread, and the waitable
// handle (capi/ListenerCalls.cpp does the work).
#include <cstdint>

#include "capi/Calls.h"
#include "capi/ListenerCalls.h"

using tessaro::lumo::RtcManager;
using tessaro::lumo::capi::DispatchEvents;
using tessaro::lumo::capi::GetEventHandle;
using tessaro::lumo::capi::TheListenerHolder;
using tessaro::lumo::capi::WithManager;

extern "C" {

lumo_status lumo_dispatch_events(lumo_media* media, int32_t max_events, int32_t timeout_ms,
                                 lumo_dispatch_counts* counts) {
  if (counts != nullptr) {
    *counts = lumo_dispatch_counts{};
  }
  return WithManager(media, [&](RtcManager& /*manager*/) {
    return DispatchEvents(TheListenerHolder(), max_events, timeout_ms, counts);
  });
}

lumo_status lumo_get_event_handle(lumo_media* media, lumo_event_handle* handle) {
  return WithManager(media, [&](RtcManager& /*manager*/) { return GetEventHandle(TheListenerHolder(), handle); });
}

}  // extern "C"
