// What every exported function of the C interface shares: the handle's meaning,
// and the rule that no exception leaves the library.
#pragma once

#include <cstdint>
#include <new>

#include "capi/ErrorDetail.h"
#include "capi/lumo_media_c.h"
#include "manager/RtcManager.h"

namespace tessaro::lumo::capi {

// The handle is the manager itself, as CreateInstance returned it.
inline RtcManager* ManagerOf(lumo_media* media) { return reinterpret_cast<RtcManager*>(media); }
inline lumo_media* HandleOf(RtcManager* manager) { return reinterpret_cast<lumo_media*>(manager); }

// The status of a failure that reached the boundary as an exception.
inline lumo_status StatusOfCurrentException() noexcept { return CurrentExceptionFailure(); }

// Runs `operation` (returning a lumo_status, or int32_t for the text getters) and
// turns any exception into its status.
template <typename Operation>
auto Guarded(Operation&& operation) noexcept -> decltype(operation()) {
  try {
    return operation();
  } catch (...) {
    return StatusOfCurrentException();
  }
}

// Stores an int answer where the host wants it.
inline lumo_status Answer(int value, std::int32_t* result) {
  if (result != nullptr) {
    *result = value;
  }
  return LUMO_OK;
}

}  // namespace tessaro::lumo::capi
