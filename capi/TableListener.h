// TableListener: the host's C callback table behind the C++ listener interface.
//
// The manager holds it like any listener: weakly, with an owning reference for the
// length of one event. The C interface keeps the one owning reference between
// events (ListenerHolder). A replaced table is retired: its gate closes, so that no
// callback of it starts afterwards, even for an event that already holds its
// reference, and the replacing call can wait for the callbacks still running.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "capi/CallGate.h"
#include "capi/lumo_media_c.h"
#include "events/RtcMediaEventListener.h"
#include "events/queued/EventQueue.h"
#include "manager/RtcManager.h"

namespace tessaro::lumo::capi {

class TableListener final : public RtcMediaEventListener {
 public:
  // `table` is the host's, already checked and copied.
  TableListener(const lumo_event_table& table, void* user) : table_(table), user_(user) {}

  void OnJoinChannelResult(int result, const std::string& channel, int elapsed) override;
  void OnTextTwoValuesEventA(const std::string& text, int a, int b) override;
  void OnEntryListEvent(const std::vector<EventEntry>& entries, int a) override;
  void OnTextTwoValuesEventB(const std::string& text, int a, int b) override;
  void OnValueTextEventA(int a, const std::string& text) override;
  void OnValueTextEventB(int a, const std::string& text) override;
  void OnSignalEventA() override;
  void OnSignalEventB() override;
  void OnTextFourValuesEvent(const std::string& text, int a, int b, int c, int d) override;
  void OnThreeValuesEvent(int a, int b, int c) override;
  void OnSignalEventC() override;
  void OnSignalEventD() override;
  void OnSignalEventE() override;
  void OnTwoValuesEvent(int a, int b) override;
  void OnTextTwoValuesEventC(const std::string& text, int a, int b) override;
  void OnTextValueEventA(const std::string& text, int a) override;
  void OnTextValueEventB(const std::string& text, int a) override;
  void OnValueEvent(int a) override;
  void OnRecordEventA(const EventRecordA& record) override;
  void OnRecordEventB(const EventRecordB& record) override;
  void OnRecordEventC(const EventRecordC& record) override;
  void OnTextRecordEventA(const TextEventRecordA& record) override;
  void OnTextRecordEventB(const TextEventRecordB& record) override;
  void OnUserValueEventA(const std::string& userId, int a) override;
  void OnUserValueEventB(const std::string& userId, int a) override;
  void OnTextEvent(const std::string& text) override;
  void OnScreenSharePublishStateChanged(int oldState, int newState, const std::string& channel) override;

  // Tells the host that the process holding the engine is gone (the remote client).
  void OnEngineLost(lumo_status status) { Call(&lumo_event_table::on_engine_lost, status); }

  // No callback of this table starts after Retire() returns.
  void Retire() { gate_.Close(); }
  // Returns once every callback of this table that started has returned.
  void WaitForRunningCallbacks() { gate_.WaitUntilEmpty(); }
  // True when retired with no callback left running: it will never call again.
  bool Silent() { return gate_.Empty(); }

  // Runs `delivery` (a queued event's callback) as a callback of this table,
  // unless the table is retired; true when it ran. An exception from it drops
  // that one event.
  template <typename Delivery>
  bool DeliverIfCurrent(Delivery&& delivery) noexcept {
    if (const CallGate::Passage passage{gate_}) {
      try {
        delivery();
      } catch (...) {
        // As with engine-thread delivery: the event is dropped.
      }
      return true;
    }
    return false;
  }

 private:
  friend class ListenerHolder;
  friend struct TableListenerTestPeer;

  // Calls the host's callback `entry` of the table, if set and the table is not
  // retired, with the user pointer first. An exception from it (a host written in
  // C++) ends at the relay, which drops the event.
  // Always inlined into the operation: one call less per event.
  template <typename Callback, typename... Args>
  [[gnu::always_inline]] void Call(Callback lumo_event_table::*entry, Args... args) {
    if (const Callback callback = table_.*entry) {
      if (const CallGate::Passage passage{gate_}) {
        callback(user_, args...);
      }
    }
  }

  const lumo_event_table table_;
  void* const user_;
  CallGate gate_;
  // ListenerHolder's list of retired tables, under its lock: when this one was
  // retired (the holder's count of retirements), and the one retired before it.
  std::uint64_t retiredAs_ = 0;
  std::shared_ptr<TableListener> nextRetired_;
};

// The owning reference to the current table, and the manager's registration,
// changed together so that concurrent lumo_set_listener calls leave the two in
// agreement; and every retired table that may still call, so that each caller
// from outside can wait for all the tables replaced before it began. It also
// keeps the queue of queued delivery, whose target is the current table when
// that table asked for it.
class ListenerHolder {
 public:
  // Registers `listener` (empty: none) with the manager and keeps it, then retires
  // the previous table. With `queued`, the table is the queue's target and the
  // manager's listener queues its events; `queued` becomes the queue's ring and
  // receives the old one. Either way the events queued before are discarded and
  // counted. Outside the callbacks it also waits, with no lock held,
  // until every callback of every table retired up to and including its own
  // previous one has returned, whichever other callers wait at the same time.
  // Inside a callback (of any table) on this thread it does not wait: that
  // callback may be one of them, and two engine threads doing so would wait for
  // each other. The retired table stays listed for the next call from outside.
  void Replace(RtcManager& manager, std::shared_ptr<TableListener> listener,
               std::optional<internal::EventQueue::Storage> queued = std::nullopt) {
    Replace([&manager](const std::shared_ptr<RtcMediaEventListener>& current) { manager.SetListener(current); },
            std::move(listener), std::move(queued));
  }
  // The same with another place of registration: `registerListener` runs under the
  // holder's lock with what is to hear the events (empty: nothing), as the
  // manager's SetListener; the broker's client keeps it.
  using Registration = std::function<void(const std::shared_ptr<RtcMediaEventListener>&)>;
  void Replace(const Registration& registerListener, std::shared_ptr<TableListener> listener,
               std::optional<internal::EventQueue::Storage> queued = std::nullopt);

  // The queue of queued delivery.
  internal::EventQueue& Queue() { return *queue_; }

  // The current table, if any.
  std::shared_ptr<TableListener> Current() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return current_;
  }

 private:
  // The first listed table retired as number `upTo` or earlier that may still
  // call, or none. Tables gone silent leave the list on the way, onto `silent`,
  // for the caller to drop once it no longer holds the lock. The caller holds
  // the lock.
  std::shared_ptr<TableListener> FirstCallingRetiredLocked(std::uint64_t upTo, std::shared_ptr<TableListener>& silent);

  // Apart, so that its cache-line alignment stays out of the holder's layout.
  const std::unique_ptr<internal::EventQueue> queue_ =
      std::make_unique<internal::EventQueue>(internal::QueueCapacity{});
  std::mutex mutex_;
  std::shared_ptr<TableListener> current_;
  // What the manager holds weakly: current_ itself, or the queue's enqueuer.
  std::shared_ptr<RtcMediaEventListener> registration_;
  // Retired tables, the latest first, through nextRetired_. A table leaves the
  // list only once silent, so a caller never misses one that another caller is
  // waiting for.
  std::shared_ptr<TableListener> retired_;
  std::uint64_t retirements_ = 0;
};

// The one holder of the loaded library (the manager is one per load too).
ListenerHolder& TheListenerHolder();

}  // namespace tessaro::lumo::capi
