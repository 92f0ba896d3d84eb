#include "simengine/msabi/Trace.h"

#include <stdarg.h>

#include "msabi/Runtime.h"
#include "transcript/Quoting.h"

extern "C" int __cdecl _vsnprintf(char* buffer, size_t capacity, const char* format, va_list arguments);

namespace simengine::msabi {

using ::msabi::Locked;
namespace {

char* theTrace = nullptr;  // guarded by the lock
size_t theSize = 0;
size_t theCapacity = 0;

void AppendToTrace(const char* text, size_t size) {
  if (theSize + size + 1 > theCapacity) {
    const size_t grown = (theSize + size + 1) * 2;
    theTrace = static_cast<char*>(realloc(theTrace, grown));
    theCapacity = grown;
  }
  memcpy(theTrace + theSize, text, size);
  theSize += size;
  theTrace[theSize] = '\0';
}

}  // namespace

Line& Line::Add(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int written = _vsnprintf(text_ + size_, kCapacity - 1 - size_, format, arguments);
  va_end(arguments);
  size_ = written < 0 ? kCapacity - 1 : size_ + static_cast<size_t>(written);
  return *this;
}

Line& Line::Quoted(const char* text) { return transcript::AddQuoted(*this, text); }

Line& Line::QuotedList(const char* const* texts, int count) {
  if (texts == nullptr) {
    return Add("null");
  }
  Add("[");
  for (int i = 0; i < count; ++i) {
    Add(i == 0 ? "" : ", ").Quoted(texts[i]);
  }
  return Add("]");
}

void Line::Commit() {
  Locked locked;
  AppendToTrace(text_, size_);
  AppendToTrace("\n", 1);
}

const char* TraceText(size_t* size) {
  *size = theSize;
  return theTrace != nullptr ? theTrace : "";
}

void ClearTrace() {
  theSize = 0;
  if (theTrace != nullptr) {
    theTrace[0] = '\0';
  }
}

}  // namespace simengine::msabi
