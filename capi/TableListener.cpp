/*
 * Turns listener events into calls of the host's C callback table, and swaps one table for another
 * while callbacks may still be running. Event methods hand their arguments to Call as C values:
 * texts as pointer and length, records as C structs, borrowed until the callback returns.
 * ListenerHolder::Replace registers the new table, retires the old one and, outside callbacks,
 * waits for retired tables to fall silent. Concurrent callers share the retired list under mutex_,
 * and FirstCallingRetiredLocked picks the table to wait for next.
 */
#include "capi/TableListener.h"

#include <cstring>
#include <type_traits>
#include <utility>

#include "capi/Texts.h"
#include "events/queued/Enqueuer.h"
#include "events/queued/SinkProvider.h"

namespace tessaro::lumo::capi {
namespace {

// A record made only of its 32-bit values, as the C struct's array of them.
template <typename Record, std::size_t N>
void CopyValues(const Record& record, std::int32_t (&values)[N]) {
  // A field added on one side only stops the build: a record of five 32-bit values fits only
  // values[5], 20 bytes. The order of the fields is not checked, so both sides must agree on it.
  static_assert(std::is_standard_layout_v<Record> && sizeof(Record) == sizeof(values));
  std::memcpy(values, &record, sizeof(values));
}

// What the manager holds in queued delivery: an enqueuer that names a second one
// as its sink, so that an event takes no owning reference (SinkProvider.h).
class QueuedRegistration final : public internal::Enqueuer, public internal::SinkProvider {
 public:
  // Both enqueuers start with kAnyGeneration because the real generation is known only once
  // SwitchTarget has returned it.
  explicit QueuedRegistration(internal::EventQueue& queue)
      : Enqueuer(queue, internal::EventQueue::kAnyGeneration),
        sink_(std::make_shared<internal::Enqueuer>(queue, internal::EventQueue::kAnyGeneration)) {}

  // Binds both, before the registration is published.
  void BindBoth(std::uint64_t generation) noexcept {
    Bind(generation);
    sink_->Bind(generation);
  }

 private:
  std::shared_ptr<RtcMediaEventListener> Sink() const noexcept override { return sink_; }

  // Set once at construction and const, so Sink() can read it without a lock.
  const std::shared_ptr<internal::Enqueuer> sink_;
};

}  // namespace

void TableListener::OnJoinChannelResult(int result, const std::string& channel, int elapsed) {
  // The length goes along with the pointer, so a host can also read a text that contains a NUL.
  Call(&lumo_event_table::on_join_channel_result, result, channel.c_str(), LengthOf(channel), elapsed);
}

void TableListener::OnTextTwoValuesEventA(const std::string& text, int a, int b) {
  Call(&lumo_event_table::on_text_two_values_event_a, text.c_str(), LengthOf(text), a, b);
}

void TableListener::OnEntryListEvent(const std::vector<EventEntry>& entries, int a) {
  // Call makes this test too; made here, it saves building the array for a host that set no
  // callback.
  if (table_.on_entry_list_event == nullptr) {
    return;
  }
  std::vector<lumo_event_entry> items;
  items.reserve(entries.size());
  for (const EventEntry& entry : entries) {
    // The text pointers borrow from `entries`, which outlives the call below.
    items.push_back({entry.text.c_str(), LengthOf(entry.text), entry.flag ? 1 : 0, entry.value1, entry.value2});
  }
  // With no entries the pointer may be NULL and the count is 0, so a host must go by the count.
  Call(&lumo_event_table::on_entry_list_event, static_cast<const lumo_event_entry*>(items.data()),
       static_cast<std::int32_t>(items.size()), a);
}

void TableListener::OnTextTwoValuesEventB(const std::string& text, int a, int b) {
  Call(&lumo_event_table::on_text_two_values_event_b, text.c_str(), LengthOf(text), a, b);
}

void TableListener::OnValueTextEventA(int a, const std::string& text) {
  Call(&lumo_event_table::on_value_text_event_a, a, text.c_str(), LengthOf(text));
}

void TableListener::OnValueTextEventB(int a, const std::string& text) {
  Call(&lumo_event_table::on_value_text_event_b, a, text.c_str(), LengthOf(text));
}

void TableListener::OnSignalEventA() { Call(&lumo_event_table::on_signal_event_a); }

void TableListener::OnSignalEventB() { Call(&lumo_event_table::on_signal_event_b); }

void TableListener::OnTextFourValuesEvent(const std::string& text, int a, int b, int c, int d) {
  Call(&lumo_event_table::on_text_four_values_event, text.c_str(), LengthOf(text), a, b, c, d);
}

void TableListener::OnThreeValuesEvent(int a, int b, int c) { Call(&lumo_event_table::on_three_values_event, a, b, c); }

void TableListener::OnSignalEventC() { Call(&lumo_event_table::on_signal_event_c); }

void TableListener::OnSignalEventD() { Call(&lumo_event_table::on_signal_event_d); }

void TableListener::OnSignalEventE() { Call(&lumo_event_table::on_signal_event_e); }

void TableListener::OnTwoValuesEvent(int a, int b) { Call(&lumo_event_table::on_two_values_event, a, b); }

void TableListener::OnTextTwoValuesEventC(const std::string& text, int a, int b) {
  Call(&lumo_event_table::on_text_two_values_event_c, text.c_str(), LengthOf(text), a, b);
}

void TableListener::OnTextValueEventA(const std::string& text, int a) {
  Call(&lumo_event_table::on_text_value_event_a, text.c_str(), LengthOf(text), a);
}

void TableListener::OnTextValueEventB(const std::string& text, int a) {
  Call(&lumo_event_table::on_text_value_event_b, text.c_str(), LengthOf(text), a);
}

void TableListener::OnValueEvent(int a) { Call(&lumo_event_table::on_value_event, a); }

void TableListener::OnRecordEventA(const EventRecordA& record) {
  lumo_event_record_a out{};
  CopyValues(record, out.values);
  // `out` lives on this stack frame, so a host must copy what it wants to keep before its callback
  // returns.
  Call(&lumo_event_table::on_record_event_a, &out);
}

void TableListener::OnRecordEventB(const EventRecordB& record) {
  lumo_event_record_b out{};
  CopyValues(record, out.values);
  Call(&lumo_event_table::on_record_event_b, &out);
}

void TableListener::OnRecordEventC(const EventRecordC& record) {
  lumo_event_record_c out{};
  CopyValues(record, out.values);
  Call(&lumo_event_table::on_record_event_c, &out);
}

void TableListener::OnTextRecordEventA(const TextEventRecordA& record) {
  // CopyValues does not fit a record that holds a std::string, so the values are listed by hand:
  // value1 goes to values[0] and value6 to values[5].
  const lumo_text_event_record_a out{
      record.text.c_str(),
      LengthOf(record.text),
      {record.value1, record.value2, record.value3, record.value4, record.value5, record.value6}};
  Call(&lumo_event_table::on_text_record_event_a, &out);
}

void TableListener::OnTextRecordEventB(const TextEventRecordB& record) {
  const lumo_text_event_record_b out{
      record.text.c_str(),
      LengthOf(record.text),
      {record.value1, record.value2, record.value3, record.value4, record.value5, record.value6, record.value7}};
  Call(&lumo_event_table::on_text_record_event_b, &out);
}

void TableListener::OnUserValueEventA(const std::string& userId, int a) {
  Call(&lumo_event_table::on_user_value_event_a, userId.c_str(), LengthOf(userId), a);
}

void TableListener::OnUserValueEventB(const std::string& userId, int a) {
  Call(&lumo_event_table::on_user_value_event_b, userId.c_str(), LengthOf(userId), a);
}

void TableListener::OnTextEvent(const std::string& text) {
  Call(&lumo_event_table::on_text_event, text.c_str(), LengthOf(text));
}

void TableListener::OnScreenSharePublishStateChanged(int oldState, int newState, const std::string& channel) {
  Call(&lumo_event_table::on_screen_share_publish_state_changed, oldState, newState, channel.c_str(),
       LengthOf(channel));
}

void ListenerHolder::Replace(const Registration& registerListener, std::shared_ptr<TableListener> listener,
                             std::optional<internal::EventQueue::Storage> queued) {
  // Dropped after the lock, with what they hold.
  std::shared_ptr<TableListener> silent;
  // Locals are destroyed in reverse order, so what is declared before `lock` outlives it even when
  // an exception leaves early.
  std::shared_ptr<RtcMediaEventListener> previousTarget;
  std::shared_ptr<RtcMediaEventListener> previousRegistration;
  std::shared_ptr<QueuedRegistration> enqueuer;
  if (queued.has_value() && listener != nullptr) {
    // Allocated before the lock is taken, so running out of memory here changes nothing in the
    // holder.
    enqueuer = std::make_shared<QueuedRegistration>(*queue_);
  }
  std::unique_lock<std::mutex> lock(mutex_);
  std::shared_ptr<RtcMediaEventListener> registration = listener;
  if (enqueuer != nullptr) {
    // Bound before registerListener runs, because an event may arrive through the enqueuer as soon
    // as it is registered.
    enqueuer->BindBoth(queue_->SwitchTarget(listener, &*queued, previousTarget));
    registration = enqueuer;
  } else {
    // Without a target, a dispatch answers LUMO_ERROR_NOT_QUEUED.
    queue_->SwitchTarget(nullptr, nullptr, previousTarget);
  }
  registerListener(registration);
  previousRegistration = std::exchange(registration_, std::move(registration));
  std::shared_ptr<TableListener> previous = std::exchange(current_, std::move(listener));
  if (previous != nullptr) {
    // Closed only after the new registration, so that the manager no longer names this table when
    // its gate shuts.
    previous->Retire();
    // Numbers start at 1, so an `upTo` of 0 matches no table and nothing is waited for.
    previous->retiredAs_ = ++retirements_;
    previous->nextRetired_ = std::move(retired_);
    retired_ = std::move(previous);
  }
  // From inside: no waiting; the list is only trimmed of silent tables.
  const std::uint64_t upTo = CallGate::InsideCallback() ? 0 : retirements_;
  // A caller that retired number 3 waits for 1 to 3. Number 4, retired by another thread
  // meanwhile, is left to that thread, so steady replacing cannot keep this loop going.
  for (;;) {
    // Searched from the head in each round, because other callers may change the list while the
    // lock is released.
    std::shared_ptr<TableListener> calling = FirstCallingRetiredLocked(upTo, silent);
    if (calling == nullptr) {
      break;
    }
    // A running callback may itself call lumo_set_listener, which needs mutex_; waiting with the
    // lock held would deadlock with it.
    lock.unlock();
    calling->WaitForRunningCallbacks();
    // This may be the last reference, if another caller unlisted the table meanwhile; dropping it
    // here destroys the table outside the lock.
    calling.reset();
    lock.lock();
  }
  lock.unlock();
  while (silent != nullptr) {
    // Frees the chain one table at a time; dropping the head alone would nest one destructor
    // inside another for the whole list.
    silent = std::move(silent->nextRetired_);
  }
}

// Walks by the address of the link leading to each table, so the head and a middle table are
// unlinked alike. With 3, 2, 1 listed, 3 silent, 2 still calling and `upTo` 2, table 3 moves to
// `silent` and 2 is returned; 1 waits for a later round.
std::shared_ptr<TableListener> ListenerHolder::FirstCallingRetiredLocked(std::uint64_t upTo,
                                                                         std::shared_ptr<TableListener>& silent) {
  std::shared_ptr<TableListener>* link = &retired_;
  while (*link != nullptr) {
    TableListener& table = **link;
    if (table.Silent()) {
      std::shared_ptr<TableListener> gone = std::exchange(*link, std::move(table.nextRetired_));
      gone->nextRetired_ = std::move(silent);
      silent = std::move(gone);
    } else if (table.retiredAs_ <= upTo) {
      // Returns an owning copy, which keeps the table alive while the caller waits without the
      // lock.
      return *link;
    } else {
      link = &table.nextRetired_;
    }
  }
  return nullptr;
}

ListenerHolder& TheListenerHolder() {
  // Created on first use; the language makes that initialisation run once even when several
  // threads arrive together.
  static ListenerHolder holder;
  return holder;
}

}  // namespace tessaro::lumo::capi
