// The records whose layout is the engine library's own: those of the callbacks
// that the system leaves to the listener base (engine/OrvoTypes.h). Nothing here
// reads them: the tap records only a callback's arguments before the first of
// them, and a replay passes them zeroed. Written without the C++ standard
// library, which the Microsoft-ABI builds go without.
#pragma once

#include "engine/OrvoTypes.h"

namespace OrvoRTCSdk {

template <typename T>
struct IsEngineOwnRecord {
  static constexpr bool value = false;
};
template <typename T>
struct IsEngineOwnRecord<const T> : IsEngineOwnRecord<T> {};
template <typename T>
struct IsEngineOwnRecord<T&> : IsEngineOwnRecord<T> {};
template <>
struct IsEngineOwnRecord<OrvoEngineStats> {
  static constexpr bool value = true;
};
template <>
struct IsEngineOwnRecord<OrvoEngineScreenShareInfo> {
  static constexpr bool value = true;
};
template <>
struct IsEngineOwnRecord<OrvoEngineDeviceInfo> {
  static constexpr bool value = true;
};
template <>
struct IsEngineOwnRecord<OrvoEngineMessage> {
  static constexpr bool value = true;
};
template <>
struct IsEngineOwnRecord<OrvoEngineMessageResponse> {
  static constexpr bool value = true;
};

// The number of parameters before the first record of the engine's own.
template <typename... Params>
constexpr int KnownLeadingCount() {
  constexpr bool own[] = {IsEngineOwnRecord<Params>::value..., true};
  int count = 0;
  while (!own[count]) {
    ++count;
  }
  return count;
}

// Calls f with the first Count of the values.
template <int Count, typename F>
void CallWithLeading(const F& f) {
  static_assert(Count == 0);
  f();
}
template <int Count, typename F, typename First, typename... Rest>
void CallWithLeading(const F& f, const First& first, const Rest&... rest) {
  if constexpr (Count == 0) {
    f();
  } else {
    CallWithLeading<Count - 1>([&](const auto&... taken) { f(first, taken...); }, rest...);
  }
}

}  // namespace OrvoRTCSdk
