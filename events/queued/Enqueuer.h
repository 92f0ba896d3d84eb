// Enqueuer: the listener that engine threads call in queued delivery. Each
// operation queues an owned copy of its event for one generation of an
// EventQueue; nothing of the host runs on the engine's thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "events/RtcMediaEventListener.h"
#include "events/queued/EventQueue.h"

namespace tessaro::lumo::internal {

class Enqueuer : public RtcMediaEventListener {
 public:
  // `queue` outlives the enqueuer; `generation` is EventQueue::kAnyGeneration or
  // one that SwitchTarget() returned.
  Enqueuer(EventQueue& queue, std::uint64_t generation) : queue_(queue), generation_(generation) {}

  // Sets the generation before the enqueuer is registered with a manager (which
  // publishes it to the engine's threads).
  void Bind(std::uint64_t generation) noexcept { generation_ = generation; }

  void OnJoinChannelResult(int result, const std::string& channel, int elapsed) override {
    queue_.Push<&Host::OnJoinChannelResult>(generation_, result, channel, elapsed);
  }
  void OnTextTwoValuesEventA(const std::string& text, int a, int b) override {
    queue_.Push<&Host::OnTextTwoValuesEventA>(generation_, text, a, b);
  }
  void OnEntryListEvent(const std::vector<EventEntry>& entries, int a) override {
    queue_.Push<&Host::OnEntryListEvent>(generation_, entries, a);
  }
  void OnTextTwoValuesEventB(const std::string& text, int a, int b) override {
    queue_.Push<&Host::OnTextTwoValuesEventB>(generation_, text, a, b);
  }
  void OnValueTextEventA(int a, const std::string& text) override {
    queue_.Push<&Host::OnValueTextEventA>(generation_, a, text);
  }
  void OnValueTextEventB(int a, const std::string& text) override {
    queue_.Push<&Host::OnValueTextEventB>(generation_, a, text);
  }
  void OnSignalEventA() override { queue_.Push<&Host::OnSignalEventA>(generation_); }
  void OnSignalEventB() override { queue_.Push<&Host::OnSignalEventB>(generation_); }
  void OnTextFourValuesEvent(const std::string& text, int a, int b, int c, int d) override {
    queue_.Push<&Host::OnTextFourValuesEvent>(generation_, text, a, b, c, d);
  }
  void OnThreeValuesEvent(int a, int b, int c) override {
    queue_.Push<&Host::OnThreeValuesEvent>(generation_, a, b, c);
  }
  void OnSignalEventC() override { queue_.Push<&Host::OnSignalEventC>(generation_); }
  void OnSignalEventD() override { queue_.Push<&Host::OnSignalEventD>(generation_); }
  void OnSignalEventE() override { queue_.Push<&Host::OnSignalEventE>(generation_); }
  void OnTwoValuesEvent(int a, int b) override { queue_.Push<&Host::OnTwoValuesEvent>(generation_, a, b); }
  void OnTextTwoValuesEventC(const std::string& text, int a, int b) override {
    queue_.Push<&Host::OnTextTwoValuesEventC>(generation_, text, a, b);
  }
  void OnTextValueEventA(const std::string& text, int a) override {
    queue_.Push<&Host::OnTextValueEventA>(generation_, text, a);
  }
  void OnTextValueEventB(const std::string& text, int a) override {
    queue_.Push<&Host::OnTextValueEventB>(generation_, text, a);
  }
  void OnValueEvent(int a) override { queue_.Push<&Host::OnValueEvent>(generation_, a); }
  void OnRecordEventA(const EventRecordA& record) override { queue_.Push<&Host::OnRecordEventA>(generation_, record); }
  void OnRecordEventB(const EventRecordB& record) override { queue_.Push<&Host::OnRecordEventB>(generation_, record); }
  void OnRecordEventC(const EventRecordC& record) override { queue_.Push<&Host::OnRecordEventC>(generation_, record); }
  void OnTextRecordEventA(const TextEventRecordA& record) override {
    queue_.Push<&Host::OnTextRecordEventA>(generation_, record);
  }
  void OnTextRecordEventB(const TextEventRecordB& record) override {
    queue_.Push<&Host::OnTextRecordEventB>(generation_, record);
  }
  void OnUserValueEventA(const std::string& userId, int a) override {
    queue_.Push<&Host::OnUserValueEventA>(generation_, userId, a);
  }
  void OnUserValueEventB(const std::string& userId, int a) override {
    queue_.Push<&Host::OnUserValueEventB>(generation_, userId, a);
  }
  void OnTextEvent(const std::string& text) override { queue_.Push<&Host::OnTextEvent>(generation_, text); }
  void OnScreenSharePublishStateChanged(int oldState, int newState, const std::string& channel) override {
    queue_.Push<&Host::OnScreenSharePublishStateChanged>(generation_, oldState, newState, channel);
  }

 private:
  using Host = RtcMediaEventListener;

  EventQueue& queue_;
  std::uint64_t generation_;
};

}  // namespace tessaro::lumo::internal
