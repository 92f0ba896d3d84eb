// The engine callbacks that RtcManager relays to the host's listener, and the
// three it takes and ignores, in the engine's order. Each relay is one row: the
// listener's slot, the host operation, then the engine's arguments in the host's
// order with their conversion rule (events/Relay.h). Every other callback stays
// with the base.
#include "events/Relay.h"
#include "events/internal/ListenerState.h"
#include "manager/RtcManager.h"

namespace tessaro::lumo {

using relay::Dispatch;
using relay::EmptyForNull;
using relay::EntryList;
using relay::OptionalText;
using relay::RequiredText;
using Host = RtcMediaEventListener;

// The slot passed on here is the one that each relay below reads when its event arrives. No relay
// keeps a listener of its own, so a change of host needs no other update here.
void RtcManager::SetListener(const std::shared_ptr<RtcMediaEventListener>& host) {
  listener->registration.Set(listener->slot, host);
}

// A null channel does not stop the event: (0, nullptr, 35) reaches the host as (0, "", 35).
void RtcManager::OnJoinChannelResult(int result, const char* channel, int elapsed) {
  Dispatch(listener->slot, &Host::OnJoinChannelResult, result, EmptyForNull{channel}, elapsed);
}

// The slot is not even looked at here, so the event costs the same with or without a listener.
void RtcManager::OnIgnoredEventA(int /*a*/, int /*b*/) {}

void RtcManager::OnTextValueEventB(const char* text, int a) {
  Dispatch(listener->slot, &Host::OnTextValueEventB, EmptyForNull{text}, a);
}

// The elapsed time does not reach the host.
void RtcManager::OnScreenSharePublishStateChanged(OrvoRTCSdk::OrvoEnginePublishState oldState,
                                                  OrvoRTCSdk::OrvoEnginePublishState newState, int /*elapsed*/,
                                                  const char* channel) {
  // Both states become plain ints through ToHost's enum overload. The channel, fourth from the
  // engine, moves up to third; adding the elapsed time back would give four arguments for three
  // host parameters and fail Dispatch's static_assert.
  Dispatch(listener->slot, &Host::OnScreenSharePublishStateChanged, oldState, newState, EmptyForNull{channel});
}

// The compiler cannot tell a from b, as both are int: swapped in this row they would still build
// and reach the host in the wrong order.
void RtcManager::OnTextTwoValuesEventA(const char* text, int a, int b) {
  Dispatch(listener->slot, &Host::OnTextTwoValuesEventA, EmptyForNull{text}, a, b);
}

void RtcManager::OnVideoSubscribeStateChanged(const char* /*userId*/, OrvoRTCSdk::OrvoEngineSubscribeState /*oldState*/,
                                              OrvoRTCSdk::OrvoEngineSubscribeState /*newState*/, int /*elapsed*/,
                                              const char* /*channel*/) {}

void RtcManager::OnTextTwoValuesEventB(const char* text, int a, int b) {
  Dispatch(listener->slot, &Host::OnTextTwoValuesEventB, EmptyForNull{text}, a, b);
}

void RtcManager::OnValueEvent(int a) { Dispatch(listener->slot, &Host::OnValueEvent, a); }

void RtcManager::OnValueTextEventA(int a, const char* text) {
  Dispatch(listener->slot, &Host::OnValueTextEventA, a, EmptyForNull{text});
}

void RtcManager::OnValueTextEventB(int a, const char* text) {
  Dispatch(listener->slot, &Host::OnValueTextEventB, a, EmptyForNull{text});
}

// With no arguments both packs are empty: the count check compares 0 with 0, and the fold over
// Admits yields true, so only the lack of a listener holds the event back.
void RtcManager::OnSignalEventA() { Dispatch(listener->slot, &Host::OnSignalEventA); }

void RtcManager::OnSignalEventB() { Dispatch(listener->slot, &Host::OnSignalEventB); }

void RtcManager::OnTextFourValuesEvent(const char* text, int a, int b, int c, int d) {
  Dispatch(listener->slot, &Host::OnTextFourValuesEvent, EmptyForNull{text}, a, b, c, d);
}

void RtcManager::OnThreeValuesEvent(int a, int b, int c) {
  Dispatch(listener->slot, &Host::OnThreeValuesEvent, a, b, c);
}

void RtcManager::OnSignalEventC() { Dispatch(listener->slot, &Host::OnSignalEventC); }

void RtcManager::OnSignalEventD() { Dispatch(listener->slot, &Host::OnSignalEventD); }

void RtcManager::OnSignalEventE() { Dispatch(listener->slot, &Host::OnSignalEventE); }

void RtcManager::OnTwoValuesEvent(int a, int b) { Dispatch(listener->slot, &Host::OnTwoValuesEvent, a, b); }

// A null userId drops the event, while an empty one passes: (nullptr, 3) delivers nothing, ("", 3)
// arrives as ("", 3). ToHost builds the string without a null check of its own and relies on
// Admits having run first.
void RtcManager::OnUserValueEventA(const char* userId, int a) {
  Dispatch(listener->slot, &Host::OnUserValueEventA, RequiredText{userId}, a);
}

void RtcManager::OnUserValueEventB(const char* userId, int a) {
  Dispatch(listener->slot, &Host::OnUserValueEventB, RequiredText{userId}, a);
}

// Pointer and count travel as one EntryList, so three engine arguments fill two host parameters.
// An empty list is still an event: (nullptr, 0, 7) arrives as an empty vector and 7.
void RtcManager::OnEntryListEvent(const OrvoRTCSdk::EngineEventEntry* entries, int count, int a) {
  Dispatch(listener->slot, &Host::OnEntryListEvent, EntryList{entries, count}, a);
}

// Unlike RequiredText, a null text still calls the host, with an empty string.
void RtcManager::OnTextEvent(const char* text) { Dispatch(listener->slot, &Host::OnTextEvent, OptionalText{text}); }

// The record needs no wrapper, since its type picks the ToHost overload; a new record type needs
// an overload of its own. The engine's record must stay valid only until this call returns.
void RtcManager::OnRecordEventA(const OrvoRTCSdk::EngineEventRecordA& record) {
  Dispatch(listener->slot, &Host::OnRecordEventA, record);
}

void RtcManager::OnRecordEventB(const OrvoRTCSdk::EngineEventRecordB& record) {
  Dispatch(listener->slot, &Host::OnRecordEventB, record);
}

// Only the text carries engine data to the host; the zeros beside it say nothing about the
// engine's values.
void RtcManager::OnTextRecordEventA(const OrvoRTCSdk::EngineTextEventRecordA& record) {
  Dispatch(listener->slot, &Host::OnTextRecordEventA, record);
}

void RtcManager::OnRecordEventC(const OrvoRTCSdk::EngineEventRecordC& record) {
  Dispatch(listener->slot, &Host::OnRecordEventC, record);
}

void RtcManager::OnTextRecordEventB(const OrvoRTCSdk::EngineTextEventRecordB& record) {
  Dispatch(listener->slot, &Host::OnTextRecordEventB, record);
}

void RtcManager::OnIgnoredEventB(int /*a*/, int /*b*/, int /*c*/) {}

void RtcManager::OnTextTwoValuesEventC(const char* text, int a, int b) {
  Dispatch(listener->slot, &Host::OnTextTwoValuesEventC, EmptyForNull{text}, a, b);
}

// Same arguments as OnTextValueEventB, so only the operation named here keeps the two events
// apart.
void RtcManager::OnTextValueEventA(const char* text, int a) {
  Dispatch(listener->slot, &Host::OnTextValueEventA, EmptyForNull{text}, a);
}

}  // namespace tessaro::lumo
