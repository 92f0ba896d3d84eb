// The engine callbacks that RtcManager relays to the host's listener, and the
// three it takes and ignores, in the engine's order. Each relay is one row: the
// host operation, then the engine's arguments in the host's order with their
// conversion rule (events/Relay.h). Every other callback stays with the base.
#include "events/Relay.h"

namespace tessaro::lumo {

using relay::EmptyForNull;
using relay::EntryList;
using relay::OptionalText;
using relay::RequiredText;
using Host = RtcMediaEventListener;

void RtcManager::SetListener(const std::shared_ptr<RtcMediaEventListener>& host) { listener.Set(host); }

void RtcManager::OnJoinChannelResult(int result, const char* channel, int elapsed) {
  Relay(&Host::OnJoinChannelResult, result, EmptyForNull{channel}, elapsed);
}

void RtcManager::OnIgnoredEventA(int /*a*/, int /*b*/) {}

void RtcManager::OnTextValueEventB(const char* text, int a) { Relay(&Host::OnTextValueEventB, EmptyForNull{text}, a); }

// The elapsed time does not reach the host.
void RtcManager::OnScreenSharePublishStateChanged(OrvoRTCSdk::OrvoEnginePublishState oldState,
                                                  OrvoRTCSdk::OrvoEnginePublishState newState, int /*elapsed*/,
                                                  const char* channel) {
  Relay(&Host::OnScreenSharePublishStateChanged, oldState, newState, EmptyForNull{channel});
}

void RtcManager::OnTextTwoValuesEventA(const char* text, int a, int b) {
  Relay(&Host::OnTextTwoValuesEventA, EmptyForNull{text}, a, b);
}

void RtcManager::OnVideoSubscribeStateChanged(const char* /*userId*/, OrvoRTCSdk::OrvoEngineSubscribeState /*oldState*/,
                                              OrvoRTCSdk::OrvoEngineSubscribeState /*newState*/, int /*elapsed*/,
                                              const char* /*channel*/) {}

void RtcManager::OnTextTwoValuesEventB(const char* text, int a, int b) {
  Relay(&Host::OnTextTwoValuesEventB, EmptyForNull{text}, a, b);
}

void RtcManager::OnValueEvent(int a) { Relay(&Host::OnValueEvent, a); }

void RtcManager::OnValueTextEventA(int a, const char* text) { Relay(&Host::OnValueTextEventA, a, EmptyForNull{text}); }

void RtcManager::OnValueTextEventB(int a, const char* text) { Relay(&Host::OnValueTextEventB, a, EmptyForNull{text}); }

void RtcManager::OnSignalEventA() { Relay(&Host::OnSignalEventA); }

void RtcManager::OnSignalEventB() { Relay(&Host::OnSignalEventB); }

void RtcManager::OnTextFourValuesEvent(const char* text, int a, int b, int c, int d) {
  Relay(&Host::OnTextFourValuesEvent, EmptyForNull{text}, a, b, c, d);
}

void RtcManager::OnThreeValuesEvent(int a, int b, int c) { Relay(&Host::OnThreeValuesEvent, a, b, c); }

void RtcManager::OnSignalEventC() { Relay(&Host::OnSignalEventC); }

void RtcManager::OnSignalEventD() { Relay(&Host::OnSignalEventD); }

void RtcManager::OnSignalEventE() { Relay(&Host::OnSignalEventE); }

void RtcManager::OnTwoValuesEvent(int a, int b) { Relay(&Host::OnTwoValuesEvent, a, b); }

void RtcManager::OnUserValueEventA(const char* userId, int a) {
  Relay(&Host::OnUserValueEventA, RequiredText{userId}, a);
}

void RtcManager::OnUserValueEventB(const char* userId, int a) {
  Relay(&Host::OnUserValueEventB, RequiredText{userId}, a);
}

void RtcManager::OnEntryListEvent(const OrvoRTCSdk::EngineEventEntry* entries, int count, int a) {
  Relay(&Host::OnEntryListEvent, EntryList{entries, count}, a);
}

void RtcManager::OnTextEvent(const char* text) { Relay(&Host::OnTextEvent, OptionalText{text}); }

void RtcManager::OnRecordEventA(const OrvoRTCSdk::EngineEventRecordA& record) { Relay(&Host::OnRecordEventA, record); }

void RtcManager::OnRecordEventB(const OrvoRTCSdk::EngineEventRecordB& record) { Relay(&Host::OnRecordEventB, record); }

void RtcManager::OnTextRecordEventA(const OrvoRTCSdk::EngineTextEventRecordA& record) {
  Relay(&Host::OnTextRecordEventA, record);
}

void RtcManager::OnRecordEventC(const OrvoRTCSdk::EngineEventRecordC& record) { Relay(&Host::OnRecordEventC, record); }

void RtcManager::OnTextRecordEventB(const OrvoRTCSdk::EngineTextEventRecordB& record) {
  Relay(&Host::OnTextRecordEventB, record);
}

void RtcManager::OnIgnoredEventB(int /*a*/, int /*b*/, int /*c*/) {}

void RtcManager::OnTextTwoValuesEventC(const char* text, int a, int b) {
  Relay(&Host::OnTextTwoValuesEventC, EmptyForNull{text}, a, b);
}

void RtcManager::OnTextValueEventA(const char* text, int a) { Relay(&Host::OnTextValueEventA, EmptyForNull{text}, a); }

}  // namespace tessaro::lumo
