// tessaro::lumo::RtcMediaEventListenerBase: a listener that ignores every event.
//
// OVERVIEW. Derive from it and override only the operations your host needs; every
// other event is dropped here. It is header-only and adds nothing to the interface
// RtcMediaEventListener, whose operations stay pure and whose order is unchanged.
//
// THREADS and LIFETIME are those of RtcMediaEventListener: the operations run on
// the engine's threads, and the manager holds only a weak reference.
//
// Typical use:
//   class JoinWatcher : public tessaro::lumo::RtcMediaEventListenerBase {
//     void OnJoinChannelResult(int result, const std::string& channel, int) override;
//   };
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "events/RtcMediaEventListener.h"

namespace tessaro::lumo {

class RtcMediaEventListenerBase : public RtcMediaEventListener {
 public:
  void OnJoinChannelResult(int, const std::string&, int) override {}
  void OnTextTwoValuesEventA(const std::string&, int, int) override {}
  void OnEntryListEvent(const std::vector<EventEntry>&, int) override {}
  void OnTextTwoValuesEventB(const std::string&, int, int) override {}
  void OnValueTextEventA(int, const std::string&) override {}
  void OnValueTextEventB(int, const std::string&) override {}
  void OnSignalEventA() override {}
  void OnSignalEventB() override {}
  void OnTextFourValuesEvent(const std::string&, int, int, int, int) override {}
  void OnThreeValuesEvent(int, int, int) override {}
  void OnSignalEventC() override {}
  void OnSignalEventD() override {}
  void OnSignalEventE() override {}
  void OnTwoValuesEvent(int, int) override {}
  void OnTextTwoValuesEventC(const std::string&, int, int) override {}
  void OnTextValueEventA(const std::string&, int) override {}
  void OnTextValueEventB(const std::string&, int) override {}
  void OnValueEvent(int) override {}
  void OnRecordEventA(const EventRecordA&) override {}
  void OnRecordEventB(const EventRecordB&) override {}
  void OnRecordEventC(const EventRecordC&) override {}
  void OnTextRecordEventA(const TextEventRecordA&) override {}
  void OnTextRecordEventB(const TextEventRecordB&) override {}
  void OnUserValueEventA(const std::string&, int) override {}
  void OnUserValueEventB(const std::string&, int) override {}
  void OnTextEvent(const std::string&) override {}
  void OnScreenSharePublishStateChanged(int, int, const std::string&) override {}
};

static_assert(!std::is_abstract_v<RtcMediaEventListenerBase>, "every listener operation has a body");

}  // namespace tessaro::lumo
