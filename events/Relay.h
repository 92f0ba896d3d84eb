// The dispatch that every relay of an engine event to the host's listener follows.
//
// A relay names the listener's slot and the host operation, and lists the engine's
// arguments in the host's order, each wrapped by the rule that converts it:
//   Dispatch(slot, &RtcMediaEventListener::OnJoinChannelResult, result, EmptyForNull{channel}, elapsed);
// Numbers and engine enumerations pass as int; texts carry their rule; records and
// the entry list are converted by events/RecordConversion.h. The wrappers only hold
// the engine's pointers: nothing of the engine's data is read until a live listener
// is found.
//
// Per event: at most one ListenerSlot::Borrow(), the event's own temporaries and
// one synchronous call on the engine's thread. The temporaries die at the end of
// the call's full expression, before the owning reference is dropped; so when the
// host released its listener meanwhile, the listener is destroyed afterwards, on
// this thread. A listener's sink (QueuedListener's queue) is called without an
// owning reference.
//
// No exception leaves a relay: an allocation failure, a length error or an
// exception from the host's operation drops that one event, and the engine's
// thread goes on.
//
// It needs nothing of the manager; only the unit that defines the relays
// includes it.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "events/RecordConversion.h"
#include "events/RtcMediaEventListener.h"
#include "events/internal/ListenerSlot.h"

namespace tessaro::lumo::relay {

// A null text reaches the host as an empty string.
struct EmptyForNull {
  const char* text;
};
// The host's string starts empty and takes the text only when there is one.
struct OptionalText {
  const char* text;
};
// A null text drops the whole event before the listener is looked at.
struct RequiredText {
  const char* text;
};
// The engine's array of entries and its count.
struct EntryList {
  const OrvoRTCSdk::EngineEventEntry* entries;
  int count;
};

// Whether the event goes on at all: only a null required text stops it.
template <typename Arg>
constexpr bool Admits(const Arg& arg) noexcept {
  if constexpr (std::is_same_v<Arg, RequiredText>) {
    return arg.text != nullptr;
  } else {
    return true;
  }
}

// The host's argument for one engine argument. There is deliberately no overload
// for a bare const char*: every text states its rule.
inline int ToHost(int number) noexcept { return number; }

template <typename Enum>
requires std::is_enum_v<Enum>
int ToHost(Enum value) noexcept { return static_cast<int>(value); }

// Built here rather than by TextOrEmpty(): a call that returns the string through
// memory is a measurable part of a relay's cost.
inline std::string ToHost(EmptyForNull text) { return text.text != nullptr ? std::string(text.text) : std::string(); }

inline std::string ToHost(OptionalText text) {
  std::string converted;
  if (text.text != nullptr) {
    converted = text.text;
  }
  return converted;
}

inline std::string ToHost(RequiredText text) { return std::string(text.text); }

inline std::vector<EventEntry> ToHost(EntryList list) { return ToEventEntries(list.entries, list.count); }

inline EventRecordA ToHost(const OrvoRTCSdk::EngineEventRecordA& record) { return ToEventRecord(record); }
inline EventRecordB ToHost(const OrvoRTCSdk::EngineEventRecordB& record) { return ToEventRecord(record); }
inline EventRecordC ToHost(const OrvoRTCSdk::EngineEventRecordC& record) { return ToEventRecord(record); }
inline TextEventRecordA ToHost(const OrvoRTCSdk::EngineTextEventRecordA& record) { return ToTextEventRecord(record); }
inline TextEventRecordB ToHost(const OrvoRTCSdk::EngineTextEventRecordB& record) { return ToTextEventRecord(record); }

// How DispatchToListener() takes an engine argument: in a register when it fits
// one, else by reference.
template <typename Arg>
using PassedAs = std::conditional_t<std::is_trivially_copyable_v<Arg> && sizeof(Arg) <= sizeof(void*), Arg, const Arg&>;

// Dispatch() once a listener was seen in `slot`. Out of line, and reached by a
// tail jump: the relay of an event without a listener then returns before it
// saves a register. Except on 32-bit x86, which passes every argument on the
// stack, the operation too: there the call could not be a tail jump, and would
// copy each argument and call the operation through its member pointer; inlined,
// the relay calls the host's operation straight from its vtable.
#if defined(__i386__)
#define LUMO_RELAY_DELIVERY [[gnu::always_inline]] inline
#else
#define LUMO_RELAY_DELIVERY [[gnu::noinline]]
#endif
template <typename... Args, typename... HostParams>
LUMO_RELAY_DELIVERY void DispatchToListener(const internal::ListenerSlot& slot,
                                            void (RtcMediaEventListener::*operation)(HostParams...),
                                            PassedAs<Args>... args) noexcept {
  if (!(Admits(args) && ...)) {
    return;
  }
  try {
    const internal::ListenerSlot::Borrowed host = slot.Borrow();
    if (!host) {
      return;
    }
    (host.get()->*operation)(ToHost(args)...);
  } catch (...) {
    // The engine's thread must not unwind into the engine library: the event is
    // dropped, as one without a listener would be.
  }
}
#undef LUMO_RELAY_DELIVERY

// Relays one event to the listener held in `slot`. Always inlined into its relay,
// so that the path of an event is one function and at most one tail jump.
template <typename... HostParams, typename... Args>
[[gnu::always_inline]] inline void Dispatch(const internal::ListenerSlot& slot,
                                            void (RtcMediaEventListener::*operation)(HostParams...),
                                            const Args&... args) noexcept {
  static_assert(sizeof...(HostParams) == sizeof...(Args), "one engine argument per host parameter");
  if (slot.Vacant()) {
    return;
  }
  DispatchToListener<Args...>(slot, operation, args...);
}

}  // namespace tessaro::lumo::relay
