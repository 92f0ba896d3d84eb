// A host listener that does nothing with the events it receives. Its operations
// are defined in their own unit, so a relay cannot see through the call.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "events/RtcMediaEventListener.h"

namespace lumo_bench {

using tessaro::lumo::EventEntry;
using tessaro::lumo::EventRecordA;
using tessaro::lumo::EventRecordB;
using tessaro::lumo::EventRecordC;
using tessaro::lumo::TextEventRecordA;
using tessaro::lumo::TextEventRecordB;

class NullHost final : public tessaro::lumo::RtcMediaEventListener {
 public:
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
};

static_assert(!std::is_abstract_v<NullHost>);

}  // namespace lumo_bench
