/*
 * Turns one event message into one call on the listener. DeliverEvent picks the callback by the
 * event's code and takes its arguments from two separately numbered lists, the ints and the texts;
 * small helpers build the records and entry lists that some callbacks want. Nothing here tests an
 * index, so the message must already have been checked to hold as many ints and texts as its code
 * needs. No state is kept between events.
 */
#include "remote/client/EventDelivery.h"

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace tessaro::lumo::remote::client {
namespace {

// The message carries 64-bit ints and the callbacks take int, so each value is narrowed here.
int I(const Message& event, std::size_t i) { return static_cast<int>(event.ints[i]); }
const std::string& S(const Message& event, std::size_t i) { return event.texts[i].bytes; }

// A record made only of 32-bit values, from the event's ints.
template <typename Record>
Record ValuesRecord(const Message& event) {
  // The record is filled as raw memory, so its fields must lie in the same order as the event's
  // ints. A 12-byte record takes ints[0] to ints[2]; a field added to it makes the loop read one
  // int more, which the event must then carry.
  static_assert(std::is_standard_layout_v<Record> && sizeof(Record) % sizeof(std::int32_t) == 0);
  std::int32_t values[sizeof(Record) / sizeof(std::int32_t)];
  for (std::size_t i = 0; i < std::size(values); ++i) {
    values[i] = static_cast<std::int32_t>(event.ints[i]);
  }
  Record record;
  std::memcpy(&record, values, sizeof record);
  return record;
}

// A record of a text and values, from the event's text and ints.
template <typename Record, std::size_t N>
Record TextRecord(const Message& event, std::int32_t Record::*const (&fields)[N]) {
  // A record with a string cannot be filled by memcpy, so each value goes through a member
  // pointer: ints[i] lands in the field that stands at place i of the list.
  Record record;
  record.text = S(event, 0);
  for (std::size_t i = 0; i < N; ++i) {
    record.*fields[i] = static_cast<std::int32_t>(event.ints[i]);
  }
  return record;
}

// The order here is the order of the ints in the message: ints[0] goes to value1 and ints[5] to
// value6. A field missing from the list gets nothing from the event.
constexpr std::int32_t TextEventRecordA::*kTextRecordAFields[] = {&TextEventRecordA::value1, &TextEventRecordA::value2,
                                                                  &TextEventRecordA::value3, &TextEventRecordA::value4,
                                                                  &TextEventRecordA::value5, &TextEventRecordA::value6};
constexpr std::int32_t TextEventRecordB::*kTextRecordBFields[] = {
    &TextEventRecordB::value1, &TextEventRecordB::value2, &TextEventRecordB::value3, &TextEventRecordB::value4,
    &TextEventRecordB::value5, &TextEventRecordB::value6, &TextEventRecordB::value7};

// ints[0] belongs to the event as a whole; after it come three ints for each text: flag, value1,
// value2. The entry at index 1 therefore reads ints 4, 5 and 6, and two entries need seven ints in
// all. No texts give an empty list.
std::vector<EventEntry> Entries(const Message& event) {
  std::vector<EventEntry> entries(event.texts.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i].text = S(event, i);
    entries[i].flag = event.ints[1 + 3 * i] != 0;
    entries[i].value1 = I(event, 2 + 3 * i);
    entries[i].value2 = I(event, 3 + 3 * i);
  }
  return entries;
}

}  // namespace

// A code without a case falls out of the switch and calls nothing, as does kEnd. Texts are passed
// as references into `e`, which must therefore outlive the callback.
void DeliverEvent(const Message& e, RtcMediaEventListener& l) {
  switch (static_cast<Event>(e.code)) {
    case Event::kJoinChannelResult:
      return l.OnJoinChannelResult(I(e, 0), S(e, 0), I(e, 1));
    case Event::kTextTwoValuesA:
      return l.OnTextTwoValuesEventA(S(e, 0), I(e, 0), I(e, 1));
    case Event::kEntryList:
      return l.OnEntryListEvent(Entries(e), I(e, 0));
    case Event::kTextTwoValuesB:
      return l.OnTextTwoValuesEventB(S(e, 0), I(e, 0), I(e, 1));
    case Event::kValueTextA:
      return l.OnValueTextEventA(I(e, 0), S(e, 0));
    case Event::kValueTextB:
      return l.OnValueTextEventB(I(e, 0), S(e, 0));
    case Event::kSignalA:
      return l.OnSignalEventA();
    case Event::kSignalB:
      return l.OnSignalEventB();
    case Event::kTextFourValues:
      return l.OnTextFourValuesEvent(S(e, 0), I(e, 0), I(e, 1), I(e, 2), I(e, 3));
    case Event::kThreeValues:
      return l.OnThreeValuesEvent(I(e, 0), I(e, 1), I(e, 2));
    case Event::kSignalC:
      return l.OnSignalEventC();
    case Event::kSignalD:
      return l.OnSignalEventD();
    case Event::kSignalE:
      return l.OnSignalEventE();
    case Event::kTwoValues:
      return l.OnTwoValuesEvent(I(e, 0), I(e, 1));
    case Event::kTextTwoValuesC:
      return l.OnTextTwoValuesEventC(S(e, 0), I(e, 0), I(e, 1));
    case Event::kTextValueA:
      return l.OnTextValueEventA(S(e, 0), I(e, 0));
    case Event::kTextValueB:
      return l.OnTextValueEventB(S(e, 0), I(e, 0));
    case Event::kValue:
      return l.OnValueEvent(I(e, 0));
    case Event::kRecordA:
      return l.OnRecordEventA(ValuesRecord<EventRecordA>(e));
    case Event::kRecordB:
      return l.OnRecordEventB(ValuesRecord<EventRecordB>(e));
    case Event::kRecordC:
      return l.OnRecordEventC(ValuesRecord<EventRecordC>(e));
    case Event::kTextRecordA:
      return l.OnTextRecordEventA(TextRecord(e, kTextRecordAFields));
    case Event::kTextRecordB:
      return l.OnTextRecordEventB(TextRecord(e, kTextRecordBFields));
    case Event::kUserValueA:
      return l.OnUserValueEventA(S(e, 0), I(e, 0));
    case Event::kUserValueB:
      return l.OnUserValueEventB(S(e, 0), I(e, 0));
    case Event::kText:
      return l.OnTextEvent(S(e, 0));
    case Event::kScreenSharePublishStateChanged:
      return l.OnScreenSharePublishStateChanged(I(e, 0), I(e, 1), S(e, 0));
    case Event::kEnd:
      return;
  }
}

}  // namespace tessaro::lumo::remote::client
