// How call arguments are written: in the stand-in's trace lines and in the
// transcript's call lines (transcript/TranscriptFormat.h).
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/OrvoTypes.h"

namespace transcript {

// "text" with \\, \" and bytes outside 0x20..0x7e as \xhh; null for a null text.
std::string Quote(const char* text);
// A pointer as 0x<hex digits> (0x0 for null).
std::string Pointer(const void* pointer);
// An integral value as an integer (16777216), any other as %.9g (10.5).
std::string FormatFloat(float value);

// Records, field by field; "zeros=yes" when every word meant to be zero is zero,
// otherwise "zeros=no(name=value ...)" with the words that are not.
std::string Decode(const OrvoRTCSdk::EngineViewInfo& view);
std::string Decode(const OrvoRTCSdk::EngineEncodingInfo& encoding);
std::string Decode(const OrvoRTCSdk::EngineJoinInfo& info);
// The region's fields, or null for a null pointer.
std::string Decode(const OrvoRTCSdk::EngineShareRegion* region);

inline std::string Arg(int value) { return std::to_string(value); }
inline std::string Arg(unsigned value) { return std::to_string(value); }
inline std::string Arg(bool value) { return value ? "true" : "false"; }
inline std::string Arg(const char* text) { return Quote(text); }
template <typename Enum>
requires std::is_enum_v<Enum> std::string Arg(Enum value) {
  return std::to_string(static_cast<std::underlying_type_t<Enum>>(value));
}

// The arguments, each written by Arg(), separated by ", ".
template <typename... Values>
std::string Args(const Values&... values) {
  std::string out;
  bool first = true;
  ((out += first ? "" : ", ", out += Arg(values), first = false), ...);
  return out;
}

}  // namespace transcript
