// tessaro::lumo::RtcMediaEventListener: the host's listener, and its records.
//
// OVERVIEW. The host implements this interface and registers it with
// RtcMediaManager::SetListener. The media manager relays 27 kinds of engine events
// to it, turning the engine's texts, arrays and records into standard strings,
// vectors and the records below.
//
// THREADS. Every operation runs synchronously on one of the engine's own threads,
// possibly while the host's threads call into the manager and possibly on several
// engine threads at once. Arguments are temporaries that live until the operation
// returns: copy what you want to keep.
//
// LIFETIME. The manager holds only a weak reference to the listener and takes an
// owning one for the length of each event; once the host drops its last owning
// reference, events are dropped.
//
// This interface never changes after release: the host is built against the order
// of its virtual operations. Never move, drop or insert an operation, and never
// overload one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessaro::lumo {

// One entry of the list of OnEntryListEvent.
struct EventEntry {
  std::string text;
  bool flag = false;
  std::int32_t value1 = 0;
  std::int32_t value2 = 0;
};

struct EventRecordA {
  std::int32_t value1 = 0, value2 = 0, value3 = 0, value4 = 0, value5 = 0, value6 = 0, value7 = 0, value8 = 0,
               value9 = 0, value10 = 0, value11 = 0, value12 = 0, value13 = 0, value14 = 0, value15 = 0, value16 = 0,
               value17 = 0, value18 = 0, value19 = 0, value20 = 0, value21 = 0, value22 = 0, value23 = 0, value24 = 0,
               value25 = 0, value26 = 0, value27 = 0, value28 = 0, value29 = 0, value30 = 0;
};

struct EventRecordB {
  std::int32_t value1 = 0, value2 = 0, value3 = 0, value4 = 0;
};

struct EventRecordC {
  std::int32_t value1 = 0, value2 = 0, value3 = 0, value4 = 0, value5 = 0;
};

// The manager fills only the text; the values reach the host as 0.
struct TextEventRecordA {
  std::string text;
  std::int32_t value1 = 0, value2 = 0, value3 = 0, value4 = 0, value5 = 0, value6 = 0;
};

// The manager fills only the text; the values reach the host as 0.
struct TextEventRecordB {
  std::string text;
  std::int32_t value1 = 0, value2 = 0, value3 = 0, value4 = 0, value5 = 0, value6 = 0, value7 = 0;
};

class RtcMediaEventListener {
 public:
  // Never called by the media manager.
  virtual ~RtcMediaEventListener() {}

  virtual void OnJoinChannelResult(int result, const std::string& channel, int elapsed) = 0;
  virtual void OnTextTwoValuesEventA(const std::string& text, int a, int b) = 0;
  virtual void OnEntryListEvent(const std::vector<EventEntry>& entries, int a) = 0;
  virtual void OnTextTwoValuesEventB(const std::string& text, int a, int b) = 0;
  virtual void OnValueTextEventA(int a, const std::string& text) = 0;
  virtual void OnValueTextEventB(int a, const std::string& text) = 0;
  virtual void OnSignalEventA() = 0;
  virtual void OnSignalEventB() = 0;
  virtual void OnTextFourValuesEvent(const std::string& text, int a, int b, int c, int d) = 0;
  virtual void OnThreeValuesEvent(int a, int b, int c) = 0;
  virtual void OnSignalEventC() = 0;
  virtual void OnSignalEventD() = 0;
  virtual void OnSignalEventE() = 0;
  virtual void OnTwoValuesEvent(int a, int b) = 0;
  virtual void OnTextTwoValuesEventC(const std::string& text, int a, int b) = 0;
  virtual void OnTextValueEventA(const std::string& text, int a) = 0;
  virtual void OnTextValueEventB(const std::string& text, int a) = 0;
  virtual void OnValueEvent(int a) = 0;
  virtual void OnRecordEventA(const EventRecordA& record) = 0;
  virtual void OnRecordEventB(const EventRecordB& record) = 0;
  virtual void OnRecordEventC(const EventRecordC& record) = 0;
  virtual void OnTextRecordEventA(const TextEventRecordA& record) = 0;
  virtual void OnTextRecordEventB(const TextEventRecordB& record) = 0;
  // The user id is never null at the engine for these two: such events are dropped.
  virtual void OnUserValueEventA(const std::string& userId, int a) = 0;
  virtual void OnUserValueEventB(const std::string& userId, int a) = 0;
  virtual void OnTextEvent(const std::string& text) = 0;
  virtual void OnScreenSharePublishStateChanged(int oldState, int newState, const std::string& channel) = 0;
};

}  // namespace tessaro::lumo
