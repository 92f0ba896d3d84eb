/*
 * Copies engine event data into values the host can own. Lists and text records start as
 * default-built host objects and take only what the engine supplies, while plain records are built
 * in one step from their words. A failed allocation throws to the caller; in a relay, Dispatch
 * catches it and drops that event.
 */
#include "events/RecordConversion.h"

#include <cstddef>

namespace tessaro::lumo::relay {

std::string TextOrEmpty(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

std::vector<EventEntry> ToEventEntries(const OrvoRTCSdk::EngineEventEntry* entries, int count) {
  std::vector<EventEntry> list;
  if (count <= 0) {
    return list;
  }
  // The early return must come first: a count of -1 cast to size_t would be enormous and make
  // reserve throw.
  list.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const OrvoRTCSdk::EngineEventEntry& entry = entries[i];
    // Built in place: the text is copied once, into the vector's own entry.
    EventEntry& converted = list.emplace_back();
    // A null c_str() leaves the entry's default text, since a null pointer must not be assigned to
    // a string.
    if (const char* text = entry.text.c_str()) {
      converted.text = text;
    }
    // Any nonzero flag becomes true, so 2 reads the same as 1.
    converted.flag = entry.flag != 0;
    converted.value1 = entry.value1;
    converted.value2 = entry.value2;
  }
  return list;
}

EventRecordA ToEventRecord(const OrvoRTCSdk::EngineEventRecordA& record) {
  // Words are matched to members by position alone, so the list must follow the declaration order
  // of the host's record.
  const auto& w = record.words;
  return {w[0],  w[1],  w[2],  w[3],  w[4],  w[5],  w[6],  w[7],  w[8],  w[9],  w[10], w[11], w[12], w[13], w[14],
          w[15], w[16], w[17], w[18], w[19], w[20], w[21], w[22], w[23], w[24], w[25], w[26], w[27], w[28], w[29]};
}

EventRecordB ToEventRecord(const OrvoRTCSdk::EngineEventRecordB& record) {
  const auto& w = record.words;
  return {w[0], w[1], w[2], w[3]};
}

EventRecordC ToEventRecord(const OrvoRTCSdk::EngineEventRecordC& record) {
  const auto& w = record.words;
  return {w[0], w[1], w[2], w[3], w[4]};
}

TextEventRecordA ToTextEventRecord(const OrvoRTCSdk::EngineTextEventRecordA& record) {
  TextEventRecordA converted;
  converted.text = TextOrEmpty(record.text);
  return converted;
}

TextEventRecordB ToTextEventRecord(const OrvoRTCSdk::EngineTextEventRecordB& record) {
  TextEventRecordB converted;
  converted.text = TextOrEmpty(record.text);
  return converted;
}

}  // namespace tessaro::lumo::relay
