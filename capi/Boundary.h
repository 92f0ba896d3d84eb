// What every exported function of the C interface shares, in process and in the
// broker's client alike: the handle's meaning, the checks of the out-arguments
// made before anything runs, and the rule that no exception leaves the library.
//
// A handle stands for what the library keeps behind it, described by a type
// `Behind` with
//   using Target = ...;                             // what the handle points at
//   static lumo_status Admit(Target& target);       // LUMO_OK when a call may run on it
// In process that is the manager (capi/Calls.h), in the broker's client the
// session (remote/client/Functions.cpp).
#pragma once

#include <concepts>
#include <cstdint>

#include "capi/ErrorDetail.h"
#include "capi/Lists.h"
#include "capi/Texts.h"
#include "capi/lumo_media_c.h"

namespace tessaro::lumo::capi {

template <typename Behind>
concept HandleKind = requires(typename Behind::Target& target) {
  { Behind::Admit(target) } -> std::same_as<lumo_status>;
};

template <HandleKind Behind>
typename Behind::Target* TargetOf(lumo_media* media) {
  return reinterpret_cast<typename Behind::Target*>(media);
}

template <HandleKind Behind>
lumo_media* HandleOf(typename Behind::Target* target) {
  return reinterpret_cast<lumo_media*>(target);
}

// Runs `operation` (returning a lumo_status, or int32_t for the text getters) and
// turns any exception into its status.
template <typename Operation>
auto Guarded(Operation&& operation) noexcept -> decltype(operation()) {
  try {
    return operation();
  } catch (...) {
    return CurrentExceptionFailure();
  }
}

// `operation(target)` returns a lumo_status (int32_t for the text getters); a NULL
// handle, or one whose target does not admit calls, runs nothing.
template <HandleKind Behind, typename Operation>
lumo_status WithHandle(lumo_media* media, Operation&& operation) noexcept {
  if (media == nullptr) {
    return NullHandle();
  }
  return Guarded([&]() -> lumo_status {
    typename Behind::Target& target = *TargetOf<Behind>(media);
    if (const lumo_status refused = Behind::Admit(target); refused != LUMO_OK) {
      return refused;
    }
    return operation(target);
  });
}

// A text getter into the host's buffer: the buffer is checked before anything
// else; `operation(target)` fills it and returns the text's length.
template <HandleKind Behind, typename Operation>
std::int32_t WithBuffer(lumo_media* media, char* buffer, std::int32_t capacity, Operation&& operation) noexcept {
  const lumo_status status = CheckBuffer(buffer, capacity);
  if (status != LUMO_OK) {
    return status;
  }
  return WithHandle<Behind>(media, operation);
}

// A list getter: *list is NULL until `operation(target, *list)` stores the new
// list there.
template <HandleKind Behind, typename Operation>
lumo_status WithListOut(lumo_media* media, lumo_list** list, Operation&& operation) noexcept {
  if (list == nullptr) {
    return NullOut("list", "lumo_list*");
  }
  *list = nullptr;
  return WithHandle<Behind>(media, [&](typename Behind::Target& target) { return operation(target, *list); });
}

// Stores an int answer of the engine where the host wants it.
inline lumo_status StoreResult(int value, std::int32_t* result) {
  if (result != nullptr) {
    *result = value;
  }
  return LUMO_OK;
}

}  // namespace tessaro::lumo::capi
