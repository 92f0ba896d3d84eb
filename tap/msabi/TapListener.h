// The listener the Microsoft-ABI tap registers with the vendor in place of the
// one lumo_media registers, as the g++ tap's tap/TapListener.h: every callback is
// recorded as an event of listener<N> and passed on unchanged to lumo_media's
// listener, on the engine's thread. Also what the tap's listener base shares
// with it: the writers of an event's arguments and the vendor's default callbacks.
#pragma once

#include "engine/OrvoEngineEventListener.h"
#include "tap/msabi/Line.h"

namespace tap::msabi {

// A new relay of engine<number>, constructed without the vendor's base constructor.
OrvoRTCSdk::OrvoEngineEventListener* NewRelay(int number);
// The listener the relay passes each callback to; null: none.
void SetRelayTarget(OrvoRTCSdk::OrvoEngineEventListener* relay, OrvoRTCSdk::OrvoEngineEventListener* target);
// Whether a relay is being constructed (under the lock): its base skips the vendor's.
bool MakingRelay();

// The vendor's listener-base vftable, as its base constructor left it on an
// object: entry 0 is its deleting destructor, entry k the k-th callback's default.
void NoteVendorBaseVftable(void** vftable);
// The vendor's default of that slot, or null before the vendor constructed a base.
void* VendorDefault(int slot);
// The same, or before the vendor constructed a base, OnLeaveChannelResult with
// the declared record that does nothing.
void* VendorDefaultOrSkip(int slot);
// OnLeaveChannelResult's slot in the listener's vftable, after the destructor and OnJoinChannelResult.
constexpr int kLeaveSlot = 2;

// Writers of an event's arguments.
struct PutArguments {
  template <typename... Values>
  void Write(Line& line, const Values&... values) const {
    bool first = true;
    ((line.Add(first ? "" : ", "), line.Arg(values), first = false), ...);
  }
};
struct EntriesWriter {
  const OrvoRTCSdk::EngineEventEntry* entries;
  int count;
  int a;
  template <typename... Values>
  void Write(Line& line, const Values&... /*values*/) const {
    line.Entries(entries, count).Add(", %d, %d", count, a);
  }
};
struct BytesWriter {
  const char* userId;
  const unsigned char* data;
  unsigned length;
  template <typename... Values>
  void Write(Line& line, const Values&... /*values*/) const {
    line.Quoted(userId).Add(", ").Bytes(data, length).Add(", %u", length);
  }
};

}  // namespace tap::msabi
