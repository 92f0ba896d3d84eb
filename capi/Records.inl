// Template part of capi/Records.h.
#pragma once

#include <algorithm>
#include <cstring>

namespace tessaro::lumo::capi {

template <typename T>
lumo_status CopyRecord(const T* in, std::uint32_t firstVersionSize, T& out) {
  if (in == nullptr) {
    return LUMO_ERROR_NULL_ARGUMENT;
  }
  if (in->size < firstVersionSize) {
    return LUMO_ERROR_RECORD_SIZE;
  }
  out = T{};
  std::memcpy(&out, in, std::min<std::size_t>(in->size, sizeof(T)));
  return LUMO_OK;
}

}  // namespace tessaro::lumo::capi
