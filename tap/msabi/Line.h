// A transcript line of the Microsoft-ABI tap, in fixed storage, written as the
// g++ tap writes it (transcript/TranscriptFormat.h), so that the g++ stand-in's
// replay reads both.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "engine/OrvoTypes.h"

namespace tap::msabi {

class Line {
 public:
  // Starts "<micros> t<thread> ".
  Line();
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  // printf-style text (the C runtime's _vsnprintf); cut at the capacity.
  Line& Add(const char* format, ...);
  // Quoted and escaped as the stand-in's trace does; null as null.
  Line& Quoted(const char* text);
  // x"\xhh..." for `length` bytes; null as null.
  Line& Bytes(const void* data, size_t length);
  Line& Pointer(const void* pointer) {
    return Add("0x%x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(pointer)));
  }
  // A float as the stand-in writes it: an integral value as an integer, else %.9g.
  Line& Float(float value);
  // A join-record text: quoted when texts are clear, else "#<length>:<FNV-1a>".
  Line& JoinText(const char* text, bool clear);

  // Event and call arguments, as transcript/TranscriptFormat.cpp writes them.
  Line& Arg(int value) { return Add("%d", value); }
  Line& Arg(unsigned value) { return Add("%u", value); }
  Line& Arg(bool value) { return Add(value ? "true" : "false"); }
  Line& Arg(const char* text) { return Quoted(text); }
  Line& Arg(void* pointer) { return Pointer(pointer); }
  Line& Arg(const OrvoRTCSdk::OrvoEngineStats& stats);
  Line& Arg(const OrvoRTCSdk::OrvoEngineScreenShareInfo& info);
  Line& Arg(const OrvoRTCSdk::OrvoEngineDeviceInfo& device);
  Line& Arg(const OrvoRTCSdk::OrvoEngineMessage& message);
  Line& Arg(const OrvoRTCSdk::OrvoEngineMessageResponse& response);
  Line& Arg(const OrvoRTCSdk::EngineEventRecordA& record) { return Words(record.words, 30); }
  Line& Arg(const OrvoRTCSdk::EngineEventRecordB& record) { return Words(record.words, 4); }
  Line& Arg(const OrvoRTCSdk::EngineEventRecordC& record) { return Words(record.words, 5); }
  Line& Arg(const OrvoRTCSdk::EngineTextEventRecordA& record);
  Line& Arg(const OrvoRTCSdk::EngineTextEventRecordB& record);
  template <typename Enum>
  requires __is_enum(Enum) Line& Arg(Enum value) { return Add("%d", static_cast<int>(value)); }
  Line& Entries(const OrvoRTCSdk::EngineEventEntry* entries, int count);
  Line& Words(const int32_t* words, int count);

  // Records, as the stand-in decodes them.
  Line& View(const OrvoRTCSdk::EngineViewInfo& view);
  Line& Encoding(const OrvoRTCSdk::EngineEncodingInfo& encoding);
  Line& Join(const OrvoRTCSdk::EngineJoinInfo& info, bool clearTexts);
  Line& Region(const OrvoRTCSdk::EngineShareRegion* region);

  // Appends the line to the transcript.
  void Commit();

 private:
  static constexpr size_t kCapacity = 4096;
  char text_[kCapacity];
  size_t size_ = 0;
};

// Microseconds since the tap was loaded, and this thread's number (t1 first).
uint64_t Micros();
int ThreadNumber();

}  // namespace tap::msabi
