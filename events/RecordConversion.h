// Conversions of the engine's event data into the host's strings, lists and
// records. Each reads the engine's data only while it runs, on the calling
// thread, and keeps nothing of it.
//
// The relays call these only once a live host listener has been found, so that
// an event nobody hears never reads the engine's data.
#pragma once

#include <string>
#include <vector>

#include "engine/OrvoTypes.h"
#include "events/RtcMediaEventListener.h"

namespace tessaro::lumo::relay {

// A null pointer gives an empty string, any other its bytes up to the first NUL,
// unchanged.
std::string TextOrEmpty(const char* text);

// Exactly `count` entries in array order, storage reserved once. A count of 0 or
// below gives an empty list and reads nothing.
std::vector<EventEntry> ToEventEntries(const OrvoRTCSdk::EngineEventEntry* entries, int count);

// Word k of the engine's record into valuek, unchanged; nothing behind the last
// word is read.
EventRecordA ToEventRecord(const OrvoRTCSdk::EngineEventRecordA& record);
EventRecordB ToEventRecord(const OrvoRTCSdk::EngineEventRecordB& record);
EventRecordC ToEventRecord(const OrvoRTCSdk::EngineEventRecordC& record);

// Only the leading text is read; every value of the host's record stays 0.
TextEventRecordA ToTextEventRecord(const OrvoRTCSdk::EngineTextEventRecordA& record);
TextEventRecordB ToTextEventRecord(const OrvoRTCSdk::EngineTextEventRecordB& record);

}  // namespace tessaro::lumo::relay
