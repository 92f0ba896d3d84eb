// The engine callbacks that RtcManager relays to the host's listener, and the
// three it takes and ignores, in the engine's order. Each relay is one row: the
// listener's slot, the host operation, then the engine's arguments in the host's
// order with their conversion rule (events/Relay.h). Every other callback stays
// with the base.
#include "events/Relay.h"
#include "manager/RtcManager.h"

namespace tessaro::lumo {

using relay::Dispatch;
using relay::EmptyForNull;
using relay::EntryList;
using relay::OptionalText;
using relay::RequiredText;
using Host = RtcMediaEventListener;

void RtcManager::SetListener(const std::shared_ptr<RtcMediaEventListener>& host) { registration.Set(listener, host); }

void RtcManager::OnJoinChannelResult(int result, const char* channel, int elapsed) {
  Dispatch(listener, &Host::OnJoinChannelResult, result, EmptyForNull{channel}, elapsed);
}

void RtcManager::OnIgnoredEventA(int /*a*/, int /*b*/) {}

void RtcManager::OnTextValueEventB(const char* text, int a) {
  Dispatch(listener, &Host::OnTextValueEventB, EmptyForNull{text}, a);
}

// The elapsed time does not reach the host.
void RtcManager::OnScreenSharePublishStateChanged(OrvoRTCSdk::OrvoEnginePublishState oldState,
                                                  OrvoRTCSdk::OrvoEnginePublishState newState, int /*elapsed*/,
                                                  const char* channel) {
  Dispatch(listener, &Host::OnScreenSharePublishStateChanged, oldState, newState, EmptyForNull{channel});
}

void RtcManager::OnTextTwoValuesEventA(const char* text, int a, int b) {
  Dispatch(listener, &Host::OnTextTwoValuesEventA, EmptyForNull{text}, a, b);
}

void RtcManager::OnVideoSubscribeStateChanged(const char* /*userId*/, OrvoRTCSdk::OrvoEngineSubscribeState /*oldState*/,
                                              OrvoRTCSdk::OrvoEngineSubscribeState /*newState*/, int /*elapsed*/,
                                              const char* /*channel*/) {}

void RtcManager::OnTextTwoValuesEventB(const char* text, int a, int b) {
  Dispatch(listener, &Host::OnTextTwoValuesEventB, EmptyForNull{text}, a, b);
}

void RtcManager::OnValueEvent(int a) { Dispatch(listener, &Host::OnValueEvent, a); }

void RtcManager::OnValueTextEventA(int a, const char* text) {
  Dispatch(listener, &Host::OnValueTextEventA, a, EmptyForNull{text});
}

void RtcManager::OnValueTextEventB(int a, const char* text) {
  Dispatch(listener, &Host::OnValueTextEventB, a, EmptyForNull{text});
}

void RtcManager::OnSignalEventA() { Dispatch(listener, &Host::OnSignalEventA); }

void RtcManager::OnSignalEventB() { Dispatch(listener, &Host::OnSignalEventB); }

void RtcManager::OnTextFourValuesEvent(const char* text, int a, int b, int c, int d) {
  Dispatch(listener, &Host::OnTextFourValuesEvent, EmptyForNull{text}, a, b, c, d);
}

void RtcManager::OnThreeValuesEvent(int a, int b, int c) { Dispatch(listener, &Host::OnThreeValuesEvent, a, b, c); }

void RtcManager::OnSignalEventC() { Dispatch(listener, &Host::OnSignalEventC); }

void RtcManager::OnSignalEventD() { Dispatch(listener, &Host::OnSignalEventD); }

void RtcManager::OnSignalEventE() { Dispatch(listener, &Host::OnSignalEventE); }

void RtcManager::OnTwoValuesEvent(int a, int b) { Dispatch(listener, &Host::OnTwoValuesEvent, a, b); }

void RtcManager::OnUserValueEventA(const char* userId, int a) {
  Dispatch(listener, &Host::OnUserValueEventA, RequiredText{userId}, a);
}

void RtcManager::OnUserValueEventB(const char* userId, int a) {
  Dispatch(listener, &Host::OnUserValueEventB, RequiredText{userId}, a);
}

void RtcManager::OnEntryListEvent(const OrvoRTCSdk::EngineEventEntry* entries, int count, int a) {
  Dispatch(listener, &Host::OnEntryListEvent, EntryList{entries, count}, a);
}

void RtcManager::OnTextEvent(const char* text) { Dispatch(listener, &Host::OnTextEvent, OptionalText{text}); }

void RtcManager::OnRecordEventA(const OrvoRTCSdk::EngineEventRecordA& record) {
  Dispatch(listener, &Host::OnRecordEventA, record);
}

void RtcManager::OnRecordEventB(const OrvoRTCSdk::EngineEventRecordB& record) {
  Dispatch(listener, &Host::OnRecordEventB, record);
}

void RtcManager::OnTextRecordEventA(const OrvoRTCSdk::EngineTextEventRecordA& record) {
  Dispatch(listener, &Host::OnTextRecordEventA, record);
}

void RtcManager::OnRecordEventC(const OrvoRTCSdk::EngineEventRecordC& record) {
  Dispatch(listener, &Host::OnRecordEventC, record);
}

void RtcManager::OnTextRecordEventB(const OrvoRTCSdk::EngineTextEventRecordB& record) {
  Dispatch(listener, &Host::OnTextRecordEventB, record);
}

void RtcManager::OnIgnoredEventB(int /*a*/, int /*b*/, int /*c*/) {}

void RtcManager::OnTextTwoValuesEventC(const char* text, int a, int b) {
  Dispatch(listener, &Host::OnTextTwoValuesEventC, EmptyForNull{text}, a, b);
}

void RtcManager::OnTextValueEventA(const char* text, int a) {
  Dispatch(listener, &Host::OnTextValueEventA, EmptyForNull{text}, a);
}

}  // namespace tessaro::lumo
