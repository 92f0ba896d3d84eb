// Queued delivery: dispatch on the host's thread, and the waitable handle.
#include <chrono>
#include <cstdint>
#include <limits>

#include "capi/Calls.h"
#include "capi/TableListener.h"

using tessaro::lumo::RtcManager;
using tessaro::lumo::RtcMediaEventListener;
using tessaro::lumo::capi::CallGate;
using tessaro::lumo::capi::TableListener;
using tessaro::lumo::capi::TheListenerHolder;
using tessaro::lumo::capi::WithManager;
using tessaro::lumo::internal::EventQueue;
using tessaro::lumo::internal::QueuedEvent;

namespace {

lumo_status StatusOf(EventQueue::DispatchStatus status) {
  switch (status) {
    case EventQueue::DispatchStatus::kOk:
      return LUMO_OK;
    case EventQueue::DispatchStatus::kNoTarget:
      return LUMO_ERROR_NOT_QUEUED;
    case EventQueue::DispatchStatus::kNested:
      return LUMO_ERROR_NESTED_DISPATCH;
    case EventQueue::DispatchStatus::kBusy:
      return LUMO_ERROR_BUSY;
  }
  return LUMO_ERROR_INTERNAL;
}

// A queued event reaches its table as a callback of that table: not once the
// table is retired, and lumo_set_listener from outside waits for it.
bool DeliverToTable(RtcMediaEventListener& target, QueuedEvent& event) {
  auto& table = static_cast<TableListener&>(target);
  return table.DeliverIfCurrent([&] { event.deliver(table, event); });
}

}  // namespace

extern "C" {

lumo_status lumo_dispatch_events(lumo_media* media, int32_t max_events, int32_t timeout_ms,
                                 lumo_dispatch_counts* counts) {
  if (counts != nullptr) {
    *counts = lumo_dispatch_counts{};
  }
  return WithManager(media, [&](RtcManager& /*manager*/) {
    if (max_events < 1 || timeout_ms < LUMO_WAIT_FOREVER) {
      return LUMO_ERROR_INVALID_ARGUMENT;
    }
    EventQueue& queue = TheListenerHolder().Queue();
    if (queue.DispatchingOnThisThread()) {
      return LUMO_ERROR_NESTED_DISPATCH;
    }
    if (CallGate::InsideCallback()) {
      return LUMO_ERROR_ENGINE_THREAD;
    }
    const EventQueue::DispatchResult result =
        queue.Dispatch(max_events, std::chrono::milliseconds(timeout_ms), DeliverToTable);
    if (counts != nullptr) {
      counts->delivered = result.delivered;
      counts->dropped = result.dropped;
      counts->discarded = result.discarded;
    }
    return StatusOf(result.status);
  });
}

lumo_status lumo_get_event_handle(lumo_media* media, lumo_event_handle* handle) {
  return WithManager(media, [&](RtcManager& /*manager*/) {
    if (handle == nullptr) {
      return LUMO_ERROR_NULL_ARGUMENT;
    }
    const lumo_event_handle copy = TheListenerHolder().Queue().Signal().Duplicate();
#if defined(_WIN32)
    const bool failed = copy == nullptr;
#else
    const bool failed = copy < 0;
#endif
    if (failed) {
      return LUMO_ERROR_INTERNAL;
    }
    *handle = copy;
    return LUMO_OK;
  });
}

}  // extern "C"
