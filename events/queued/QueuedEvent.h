// QueuedEvent: one relayed event as an owned copy, kept in a queue until the host
// dispatches it on its own thread.
//
// An event is its host operation (as the function that delivers it) and its
// arguments packed in the operation's order: numbers and records' values into
// `values`, the one text into `text`, the entry list into `entries`. No host
// operation has more than one text or list. Packing a text of up to the
// standard library's short-string size allocates nothing; delivery moves the
// texts out, so a long text's memory goes when its event is delivered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "events/RtcMediaEventListener.h"

namespace tessaro::lumo::internal {

struct QueuedEvent {
  void (*deliver)(RtcMediaEventListener& host, QueuedEvent& event) = nullptr;
  // Who queued it (EventQueue's generations).
  std::uint64_t generation = 0;
  // What it counts against the queue's capacity in bytes.
  std::size_t bytes = 0;
  std::int32_t values[30] = {};
  std::string text;
  std::vector<EventEntry> entries;
};

// Records made only of 32-bit values travel as their words.
template <typename Record>
concept ValuesRecord = std::is_same_v<Record, EventRecordA> || std::is_same_v<Record, EventRecordB> ||
    std::is_same_v<Record, EventRecordC>;

template <typename Record>
concept TextRecord = std::is_same_v<Record, TextEventRecordA> || std::is_same_v<Record, TextEventRecordB>;

// The bytes an argument holds beyond the event itself.
inline std::size_t OwnedBytes(int) noexcept { return 0; }
inline std::size_t OwnedBytes(const std::string& text) noexcept { return text.size(); }
inline std::size_t OwnedBytes(const std::vector<EventEntry>& entries) noexcept {
  std::size_t bytes = entries.size() * sizeof(EventEntry);
  for (const EventEntry& entry : entries) {
    bytes += entry.text.size();
  }
  return bytes;
}
template <ValuesRecord Record>
std::size_t OwnedBytes(const Record&) noexcept {
  return 0;
}
template <TextRecord Record>
std::size_t OwnedBytes(const Record& record) noexcept {
  return record.text.size();
}

// Packs arguments in order into an event.
class EventWriter {
 public:
  explicit EventWriter(QueuedEvent& event) : event_(event) {}

  void Put(int value) noexcept { event_.values[next_++] = value; }
  void Put(const std::string& text) { event_.text.assign(text); }
  void Put(const std::vector<EventEntry>& entries) { event_.entries.assign(entries.begin(), entries.end()); }
  template <ValuesRecord Record>
  void Put(const Record& record) noexcept {
    static_assert(sizeof(Record) <= sizeof(event_.values) && std::is_standard_layout_v<Record>);
    std::memcpy(event_.values + next_, &record, sizeof(Record));
    next_ += static_cast<int>(sizeof(Record) / sizeof(std::int32_t));
  }
  void Put(const TextEventRecordA& r) {
    Put(r.text);
    for (const int value : {r.value1, r.value2, r.value3, r.value4, r.value5, r.value6}) {
      Put(value);
    }
  }
  void Put(const TextEventRecordB& r) {
    Put(r.text);
    for (const int value : {r.value1, r.value2, r.value3, r.value4, r.value5, r.value6, r.value7}) {
      Put(value);
    }
  }

 private:
  QueuedEvent& event_;
  int next_ = 0;
};

// Unpacks them in the same order; texts and lists are moved out.
class EventReader {
 public:
  explicit EventReader(QueuedEvent& event) : event_(event) {}

  template <typename Arg>
  Arg Take() {
    if constexpr (std::is_same_v<Arg, int>) {
      return event_.values[next_++];
    } else if constexpr (std::is_same_v<Arg, std::string>) {
      return std::move(event_.text);
    } else if constexpr (std::is_same_v<Arg, std::vector<EventEntry>>) {
      return std::move(event_.entries);
    } else if constexpr (ValuesRecord<Arg>) {
      Arg record;
      std::memcpy(static_cast<void*>(&record), event_.values + next_, sizeof(Arg));
      next_ += static_cast<int>(sizeof(Arg) / sizeof(std::int32_t));
      return record;
    } else {
      static_assert(TextRecord<Arg>);
      Arg record;
      record.text = std::move(event_.text);
      TakeValues(record);
      return record;
    }
  }

 private:
  void TakeValues(TextEventRecordA& r) noexcept {
    for (int* value : {&r.value1, &r.value2, &r.value3, &r.value4, &r.value5, &r.value6}) {
      *value = event_.values[next_++];
    }
  }
  void TakeValues(TextEventRecordB& r) noexcept {
    for (int* value : {&r.value1, &r.value2, &r.value3, &r.value4, &r.value5, &r.value6, &r.value7}) {
      *value = event_.values[next_++];
    }
  }

  QueuedEvent& event_;
  int next_ = 0;
};

template <typename Operation>
struct OperationTraits;

template <typename... Params>
struct OperationTraits<void (RtcMediaEventListener::*)(Params...)> {
  using Arguments = std::tuple<std::remove_cvref_t<Params>...>;
};

template <auto Operation, typename... Args>
void DeliverWith(RtcMediaEventListener& host, QueuedEvent& event, std::tuple<Args...>* /*types*/) {
  EventReader reader(event);
  // A braced list evaluates left to right: the arguments come out in order.
  std::tuple<Args...> arguments{reader.Take<Args>()...};
  std::apply([&host](auto&... argument) { (host.*Operation)(argument...); }, arguments);
}

// Calls host operation `Operation` with the event's arguments.
template <auto Operation>
void Deliver(RtcMediaEventListener& host, QueuedEvent& event) {
  using Arguments = typename OperationTraits<decltype(Operation)>::Arguments;
  DeliverWith<Operation>(host, event, static_cast<Arguments*>(nullptr));
}

}  // namespace tessaro::lumo::internal
