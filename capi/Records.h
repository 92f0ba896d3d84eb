// The host's records, read from their C structs (size first).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "capi/lumo_media_c.h"
#include "manager/RtcMediaManager.h"

namespace tessaro::lumo::capi {

// LUMO_ERROR_NULL_ARGUMENT for NULL, LUMO_ERROR_RECORD_SIZE below the first
// version's size, else the status of reading its texts.
lumo_status ReadJoinInfo(const lumo_join_info* in, JoinInfo& info);
lumo_status ReadShareRegion(const lumo_share_region* in, ShareRegion& region);

// Copies the first `size` bytes of a record the host gave (size first) over a
// zeroed `T`, so that fields of a later version than the host's read as zero.
// LUMO_ERROR_RECORD_SIZE below `firstVersionSize`.
template <typename T>
lumo_status CopyRecord(const T* in, std::uint32_t firstVersionSize, T& out);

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
