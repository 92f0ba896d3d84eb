/*
 * Checks what the host passes about listeners and events, then hands the work to the holder and
 * its queue. SetTable copies the table and, for queued delivery, prepares a ring before
 * ListenerHolder::Replace installs both. Queued events then reach the host when DispatchEvents
 * delivers them through DeliverToTable, and GetEventHandle gives out a copy of the queue's signal.
 * Failures found here come back as statuses, while exceptions such as std::bad_alloc pass through
 * to the caller.
 */
#include "capi/ListenerCalls.h"

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "capi/Records.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace tessaro::lumo::capi {
namespace {

using internal::EventQueue;
using internal::QueueCapacity;
using internal::QueuedEvent;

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
  // The cast relies on Replace, which makes only TableListeners the queue's target.
  auto& table = static_cast<TableListener&>(target);
  return table.DeliverIfCurrent([&] { event.deliver(table, event); });
}

}  // namespace

lumo_status SetTable(ListenerHolder& holder, const ListenerHolder::Registration& registerListener,
                     const lumo_event_table* table, void* user) {
  if (table == nullptr) {
    holder.Replace(registerListener, nullptr);
    return LUMO_OK;
  }
  lumo_event_table copy;
  const lumo_status status = CopyRecord(table, LUMO_EVENT_TABLE_SIZE_V1, copy);
  if (status != LUMO_OK) {
    return status;
  }
  std::optional<EventQueue::Storage> queued;
  if (copy.delivery == LUMO_DELIVERY_QUEUED) {
    // Checked while still signed: a negative value cast to std::size_t would become a huge
    // capacity.
    if (copy.queue_events < 1 || copy.queue_bytes < 1) {
      return LUMO_ERROR_INVALID_ARGUMENT;
    }
    // The ring is allocated before Replace switches anything, so that running out of memory here
    // leaves the current listener in place.
    queued.emplace(
        QueueCapacity{static_cast<std::size_t>(copy.queue_events), static_cast<std::size_t>(copy.queue_bytes)});
#if defined(_WIN32)
    holder.Queue().PostTo(static_cast<HWND>(copy.notify_window), copy.notify_message);
#endif
  } else if (copy.delivery != LUMO_DELIVERY_ENGINE_THREADS) {
    return LUMO_ERROR_INVALID_ARGUMENT;
  }
  holder.Replace(registerListener, std::make_shared<TableListener>(copy, user), std::move(queued));
  return LUMO_OK;
}

lumo_status DispatchEvents(ListenerHolder& holder, std::int32_t max_events, std::int32_t timeout_ms,
                           lumo_dispatch_counts* counts) {
  if (max_events < 1 || timeout_ms < LUMO_WAIT_FOREVER) {
    return LUMO_ERROR_INVALID_ARGUMENT;
  }
  EventQueue& queue = holder.Queue();
  // This comes before the InsideCallback check because a delivered event runs inside its table's
  // gate as well and would otherwise be reported as an engine thread's callback.
  if (queue.DispatchingOnThisThread()) {
    return LUMO_ERROR_NESTED_DISPATCH;
  }
  if (CallGate::InsideCallback()) {
    return LUMO_ERROR_ENGINE_THREAD;
  }
  const EventQueue::DispatchResult result =
      queue.Dispatch(max_events, std::chrono::milliseconds(timeout_ms), DeliverToTable);
  // Filled in whatever the status is, so the counts of a failed dispatch reach the host too.
  if (counts != nullptr) {
    counts->delivered = result.delivered;
    counts->dropped = result.dropped;
    counts->discarded = result.discarded;
  }
  return StatusOf(result.status);
}

lumo_status GetEventHandle(ListenerHolder& holder, lumo_event_handle* handle) {
  if (handle == nullptr) {
    return LUMO_ERROR_NULL_ARGUMENT;
  }
  const lumo_event_handle copy = holder.Queue().Signal().Duplicate();
#if defined(_WIN32)
  // A failed duplicate is null on Windows and negative elsewhere; *handle is left untouched in
  // that case.
  const bool failed = copy == nullptr;
#else
  const bool failed = copy < 0;
#endif
  if (failed) {
    return LUMO_ERROR_INTERNAL;
  }
  *handle = copy;
  return LUMO_OK;
}

}  // namespace tessaro::lumo::capi
