// OrvoRTCSdk::String: the engine library's text object.
//
// The engine hands texts out as String values (active devices, list items, event
// entries). Its operations live in the engine library, not inline: a caller reads
// the characters through c_str() and destroys the object when done. In the
// engine's 32-bit layout a String takes 12 bytes inside records.
#pragma once

#include <stdint.h>

#include "engine/OrvoExport.h"

namespace OrvoRTCSdk {

#if !ORVO_RTC_MSABI
// Tag of the constructors that take a value the engine returns by value.
struct FilledByEngine {};
#endif

class ORVO_RTC_API String {
 public:
  String();
  // Copies the NUL-terminated text; a null text gives a String whose c_str() is null.
  explicit String(const char* text);
  String(const String& other);
  String& operator=(const String& other);
  ~String();

  // The NUL-terminated characters, or null for a String made from a null text.
  const char* c_str() const;

#if !ORVO_RTC_MSABI
  // The String that `fill(this)` constructs in place, where the engine returns one
  // by value (engine/OrvoEngine.h). Runs no operation of the engine library itself.
  template <typename Fill>
  String(FilledByEngine /*tag*/, Fill fill) {
    fill(this);
  }
#endif

 private:
  char* data_;
  uint32_t size_;
  [[maybe_unused]] uint32_t reserved_;  // the engine's own; never read here
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(String) == 12, "engine String is 12 bytes in the 32-bit layout");
#endif

}  // namespace OrvoRTCSdk
