/*
 * Checks what the host passes for setting a table, dispatching events or getting a waitable
 * handle, then works on the ListenerHolder it was given. SetTable copies the host's table into a
 * new TableListener and hands that to the holder, with queue storage when queued delivery is asked
 * for. DispatchEvents later has the holder's queue hand its events to DeliverToTable on the
 * calling thread. A refused argument returns through Fail before the current table is replaced.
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

constexpr const char* kNotQueued =
    "lumo_dispatch_events: the listener's table does not ask for queued delivery; set its .delivery to "
    "LUMO_DELIVERY_QUEUED with .queue_events and .queue_bytes, and .size = sizeof(lumo_event_table)";
constexpr const char* kNested =
    "lumo_dispatch_events: called from inside a callback that it delivers; return from the callback first";

lumo_status StatusOf(EventQueue::DispatchStatus status) {
  switch (status) {
    case EventQueue::DispatchStatus::kOk:
      return LUMO_OK;
    case EventQueue::DispatchStatus::kNoTarget:
      return Fail(LUMO_ERROR_NOT_QUEUED, {kNotQueued});
    case EventQueue::DispatchStatus::kNested:
      return Fail(LUMO_ERROR_NESTED_DISPATCH, {kNested});
    case EventQueue::DispatchStatus::kBusy:
      return Fail(LUMO_ERROR_BUSY,
                  {"lumo_dispatch_events: another thread is dispatching; dispatch from one thread at a time"});
  }
  // Reached only by a value outside the cases above. With no default in the switch, a compiler can
  // warn when a new DispatchStatus has no case.
  return Fail(LUMO_ERROR_INTERNAL, {"lumo_dispatch_events: an unknown dispatch status"});
}

// A queued event reaches its table as a callback of that table: not once the
// table is retired, and lumo_set_listener from outside waits for it.
bool DeliverToTable(RtcMediaEventListener& target, QueuedEvent& event) {
  // The cast holds because ListenerHolder::Replace gives the queue only TableListeners as targets;
  // another kind of target would make it undefined behaviour.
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
  // The listener keeps this copy, so the host may change or free its table afterwards. If the
  // host's size ends before `delivery`, that field reads as 0, which is
  // LUMO_DELIVERY_ENGINE_THREADS.
  lumo_event_table copy;
  const lumo_status status = CopyRecord(table, LUMO_EVENT_TABLE_SIZE_V1, copy);
  if (status != LUMO_OK) {
    return status;
  }
  std::optional<EventQueue::Storage> queued;
  if (copy.delivery == LUMO_DELIVERY_QUEUED) {
    // Checked before the casts to std::size_t, which would turn a negative number into a huge
    // capacity.
    if (copy.queue_events < 1 || copy.queue_bytes < 1) {
      return Fail(LUMO_ERROR_INVALID_ARGUMENT,
                  {"lumo_set_listener: the table's queue_events is ", copy.queue_events, " and queue_bytes ",
                   copy.queue_bytes, "; set each above 0 (LUMO_QUEUE_EVENTS_DEFAULT, LUMO_QUEUE_BYTES_DEFAULT)"});
    }
    // Built before Replace is called, so an exception here leaves the current table in place.
    queued.emplace(
        QueueCapacity{static_cast<std::size_t>(copy.queue_events), static_cast<std::size_t>(copy.queue_bytes)});
#if defined(_WIN32)
    // Runs before Replace, so that the window and message are set before the new table can receive
    // an event.
    holder.Queue().PostTo(static_cast<HWND>(copy.notify_window), copy.notify_message);
#endif
  } else if (copy.delivery != LUMO_DELIVERY_ENGINE_THREADS) {
    return Fail(LUMO_ERROR_INVALID_ARGUMENT, {"lumo_set_listener: the table's delivery is ", copy.delivery,
                                              "; set it to LUMO_DELIVERY_ENGINE_THREADS (0) or LUMO_DELIVERY_QUEUED"});
  }
  holder.Replace(registerListener, std::make_shared<TableListener>(copy, user), std::move(queued));
  return LUMO_OK;
}

lumo_status DispatchEvents(ListenerHolder& holder, std::int32_t max_events, std::int32_t timeout_ms,
                           lumo_dispatch_counts* counts) {
  if (max_events < 1) {
    return Fail(LUMO_ERROR_INVALID_ARGUMENT, {"lumo_dispatch_events: max_events is ", max_events, "; pass 1 or more"});
  }
  // -1 waits without limit and 0 is accepted, so -2 is the first value refused.
  if (timeout_ms < LUMO_WAIT_FOREVER) {
    return Fail(LUMO_ERROR_INVALID_ARGUMENT,
                {"lumo_dispatch_events: timeout_ms is ", timeout_ms, "; pass 0 or more, or LUMO_WAIT_FOREVER (-1)"});
  }
  EventQueue& queue = holder.Queue();
  // Asked before InsideCallback: a callback delivered by dispatch also runs through a table's
  // gate, so the next check would report an engine thread for it.
  if (queue.DispatchingOnThisThread()) {
    return Fail(LUMO_ERROR_NESTED_DISPATCH, {kNested});
  }
  if (CallGate::InsideCallback()) {
    return Fail(LUMO_ERROR_ENGINE_THREAD,
                {"lumo_dispatch_events: called from inside a callback on an engine thread; dispatch from the "
                 "host's own thread"});
  }
  const EventQueue::DispatchResult result =
      queue.Dispatch(max_events, std::chrono::milliseconds(timeout_ms), DeliverToTable);
  // The counts are copied whatever the status is. The refusals above return earlier and leave the
  // zeros that lumo_dispatch_events wrote.
  if (counts != nullptr) {
    counts->delivered = result.delivered;
    counts->dropped = result.dropped;
    counts->discarded = result.discarded;
  }
  return StatusOf(result.status);
}

lumo_status GetEventHandle(ListenerHolder& holder, lumo_event_handle* handle) {
  if (handle == nullptr) {
    return Fail(LUMO_ERROR_NULL_ARGUMENT,
                {"lumo_get_event_handle: handle is NULL; pass the address of a lumo_event_handle"});
  }
  // The host receives a duplicate, so closing it does not close the queue's own handle.
  const lumo_event_handle copy = holder.Queue().Signal().Duplicate();
#if defined(_WIN32)
  const bool failed = copy == nullptr;
#else
  const bool failed = copy < 0;
#endif
  // *handle is written only after this test, so a failure leaves the host's variable as it was.
  if (failed) {
    return Fail(LUMO_ERROR_INTERNAL, {"lumo_get_event_handle: the system gave no new handle (descriptors or "
                                      "handles exhausted?); close handles that are no longer needed"});
  }
  *handle = copy;
  return LUMO_OK;
}

}  // namespace tessaro::lumo::capi
