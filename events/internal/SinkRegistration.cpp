/*
 * Swaps the slot's listener under one lock, telling the incoming sink before the swap and the
 * outgoing one after it, then waits on the outgoing sink unlocked.
 */
#include "events/internal/SinkRegistration.h"

#include <cstdint>
#include <utility>

#include "events/queued/SinkProvider.h"

namespace tessaro::lumo::internal {
namespace {

// An empty listener gives null too, since dynamic_cast of a null pointer is null.
std::shared_ptr<RtcMediaEventListener> SinkOf(const std::shared_ptr<RtcMediaEventListener>& listener) {
  if (const auto* provider = dynamic_cast<const SinkProvider*>(listener.get())) {
    return provider->Sink();
  }
  return nullptr;
}

RegisteredSink* AsRegistered(const std::shared_ptr<RtcMediaEventListener>& sink) {
  return dynamic_cast<RegisteredSink*>(sink.get());
}

}  // namespace

void SinkRegistration::Set(ListenerSlot& slot, const std::shared_ptr<RtcMediaEventListener>& listener) {
  std::shared_ptr<RtcMediaEventListener> next = SinkOf(listener);
  std::shared_ptr<RtcMediaEventListener> replaced;
  std::uint64_t replacement = 0;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Setting the same listener again leaves this false: the slot is still set, but no sink is
    // told and nothing is waited for.
    const bool changed = next != sink_;
    if (RegisteredSink* registered = AsRegistered(next); registered != nullptr && changed) {
      registered->Registered();
    }
    slot.Set(listener);
    if (changed) {
      replaced = std::exchange(sink_, std::move(next));
      if (RegisteredSink* previous = AsRegistered(replaced)) {
        replacement = previous->Replaced();
      }
    }
  }
  // `replaced` keeps the old sink alive through the wait, and a delivery that itself calls Set()
  // can still take the mutex.
  if (RegisteredSink* previous = AsRegistered(replaced)) {
    previous->WaitForReplaced(replacement);
  }
}

}  // namespace tessaro::lumo::internal
