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
// returns: copy what you want to keep. Keep the operations short and hand work
// over to a host thread: the engine waits for them, and a call into the manager
// from here overlaps the host's own calls. An exception thrown here drops that one
// event; it never reaches the engine. A host that registers a QueuedListener
// (events/QueuedListener.h) in front of its listener gets every operation on its
// own thread instead, inside QueuedListener::Dispatch(), where it may call the
// manager.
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

// Each operation is fed by the engine callback of the same name (events/Relays.cpp)
// and carries the engine's values unchanged: numbers as they are, texts byte for
// byte (a null text as an empty string unless said otherwise). Most are named by
// what they carry; what they mean is the engine's.
class RtcMediaEventListener {
 public:
  // Never called by the media manager.
  virtual ~RtcMediaEventListener() {}

  // The engine's answer to JoinChannel: its result (0: joined), the channel and
  // the time the join took.
  virtual void OnJoinChannelResult(int result, const std::string& channel, int elapsed) = 0;
  // A text and two values.
  virtual void OnTextTwoValuesEventA(const std::string& text, int a, int b) = 0;
  // The engine's entries in its order, and a value. A negative count from the
  // engine gives an empty list.
  virtual void OnEntryListEvent(const std::vector<EventEntry>& entries, int a) = 0;
  // A text and two values.
  virtual void OnTextTwoValuesEventB(const std::string& text, int a, int b) = 0;
  // A value and a text.
  virtual void OnValueTextEventA(int a, const std::string& text) = 0;
  // A value and a text.
  virtual void OnValueTextEventB(int a, const std::string& text) = 0;
  // Signals without arguments.
  virtual void OnSignalEventA() = 0;
  virtual void OnSignalEventB() = 0;
  // A text and four values.
  virtual void OnTextFourValuesEvent(const std::string& text, int a, int b, int c, int d) = 0;
  // Three values.
  virtual void OnThreeValuesEvent(int a, int b, int c) = 0;
  // Signals without arguments.
  virtual void OnSignalEventC() = 0;
  virtual void OnSignalEventD() = 0;
  virtual void OnSignalEventE() = 0;
  // Two values.
  virtual void OnTwoValuesEvent(int a, int b) = 0;
  // A text and two values.
  virtual void OnTextTwoValuesEventC(const std::string& text, int a, int b) = 0;
  // A text and a value (in the engine's own order this callback comes after
  // OnTextValueEventB).
  virtual void OnTextValueEventA(const std::string& text, int a) = 0;
  // A text and a value.
  virtual void OnTextValueEventB(const std::string& text, int a) = 0;
  // A value.
  virtual void OnValueEvent(int a) = 0;
  // The engine's record, word for word into value1, value2, ...
  virtual void OnRecordEventA(const EventRecordA& record) = 0;
  virtual void OnRecordEventB(const EventRecordB& record) = 0;
  virtual void OnRecordEventC(const EventRecordC& record) = 0;
  // The engine record's text; the values are 0.
  virtual void OnTextRecordEventA(const TextEventRecordA& record) = 0;
  virtual void OnTextRecordEventB(const TextEventRecordB& record) = 0;
  // A user id and a value (the stand-in engine reports a remote user's arrival with
  // OnUserValueEventA). The user id is never null at the engine for these two:
  // such events are dropped.
  virtual void OnUserValueEventA(const std::string& userId, int a) = 0;
  virtual void OnUserValueEventB(const std::string& userId, int a) = 0;
  // A text.
  virtual void OnTextEvent(const std::string& text) = 0;
  // The screen share's publish state changed from oldState to newState (values of
  // the engine's OrvoEnginePublishState: 0 idle, 1 not published, 2 publishing,
  // 3 published) on the channel. The engine's elapsed time is not passed on.
  virtual void OnScreenSharePublishStateChanged(int oldState, int newState, const std::string& channel) = 0;
};

}  // namespace tessaro::lumo
