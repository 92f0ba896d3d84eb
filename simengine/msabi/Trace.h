// The Microsoft-ABI stand-in's trace: one text of lines, each one engine-library
// call with its arguments, in the format of the g++ stand-in (simengine/SimControl.h)
// where both record the same call.
#pragma once

#include <stddef.h>

namespace simengine::msabi {

// One line being written; Commit() appends it to the trace.
class Line {
 public:
  Line() = default;
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  // printf-style text (the C runtime's _snprintf); cut at the line's capacity.
  Line& Add(const char* format, ...);
  // A text in double quotes with \\, \" and bytes outside 0x20..0x7e as \xHH; null as null.
  Line& Quoted(const char* text);
  // `count` texts as ["a", "b"]; a null array as null.
  Line& QuotedList(const char* const* texts, int count);
  // Appends the line and a newline to the trace.
  void Commit();

 private:
  static constexpr size_t kCapacity = 2048;
  char text_[kCapacity] = {};
  size_t size_ = 0;
};

// The trace since the last Clear(), NUL-terminated; the caller holds the lock.
const char* TraceText(size_t* size);
void ClearTrace();

}  // namespace simengine::msabi
