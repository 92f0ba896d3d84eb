#include "bench/NullHost.h"

namespace lumo_bench {

void NullHost::OnJoinChannelResult(int /*result*/, const std::string& /*channel*/, int /*elapsed*/) {}
void NullHost::OnTextTwoValuesEventA(const std::string& /*text*/, int /*a*/, int /*b*/) {}
void NullHost::OnEntryListEvent(const std::vector<EventEntry>& /*entries*/, int /*a*/) {}
void NullHost::OnTextTwoValuesEventB(const std::string& /*text*/, int /*a*/, int /*b*/) {}
void NullHost::OnValueTextEventA(int /*a*/, const std::string& /*text*/) {}
void NullHost::OnValueTextEventB(int /*a*/, const std::string& /*text*/) {}
void NullHost::OnSignalEventA() {}
void NullHost::OnSignalEventB() {}
void NullHost::OnTextFourValuesEvent(const std::string& /*text*/, int /*a*/, int /*b*/, int /*c*/, int /*d*/) {}
void NullHost::OnThreeValuesEvent(int /*a*/, int /*b*/, int /*c*/) {}
void NullHost::OnSignalEventC() {}
void NullHost::OnSignalEventD() {}
void NullHost::OnSignalEventE() {}
void NullHost::OnTwoValuesEvent(int /*a*/, int /*b*/) {}
void NullHost::OnTextTwoValuesEventC(const std::string& /*text*/, int /*a*/, int /*b*/) {}
void NullHost::OnTextValueEventA(const std::string& /*text*/, int /*a*/) {}
void NullHost::OnTextValueEventB(const std::string& /*text*/, int /*a*/) {}
void NullHost::OnValueEvent(int /*a*/) {}
void NullHost::OnRecordEventA(const EventRecordA& /*record*/) {}
void NullHost::OnRecordEventB(const EventRecordB& /*record*/) {}
void NullHost::OnRecordEventC(const EventRecordC& /*record*/) {}
void NullHost::OnTextRecordEventA(const TextEventRecordA& /*record*/) {}
void NullHost::OnTextRecordEventB(const TextEventRecordB& /*record*/) {}
void NullHost::OnUserValueEventA(const std::string& /*userId*/, int /*a*/) {}
void NullHost::OnUserValueEventB(const std::string& /*userId*/, int /*a*/) {}
void NullHost::OnTextEvent(const std::string& /*text*/) {}
void NullHost::OnScreenSharePublishStateChanged(int /*oldState*/, int /*newState*/, const std::string& /*channel*/) {}

}  // namespace lumo_bench
