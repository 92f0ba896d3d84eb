// The host's records, read from their C structs (size first).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "capi/ErrorDetail.h"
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

// The name of each record the host hands in, for the failure's detail.
template <typename T>
inline constexpr const char* kRecordName = nullptr;
template <>
inline constexpr const char* kRecordName<lumo_join_info> = "lumo_join_info";
template <>
inline constexpr const char* kRecordName<lumo_share_region> = "lumo_share_region";
template <>
inline constexpr const char* kRecordName<lumo_event_table> = "lumo_event_table";

template <typename T>
lumo_status CopyRecord(const T* in, std::uint32_t firstVersionSize, T& out) {
  static_assert(kRecordName<T> != nullptr, "every record has its name");
  if (in == nullptr) {
    return Fail(LUMO_ERROR_NULL_ARGUMENT,
                {"the ", kRecordName<T>, " is NULL; pass one with .size = sizeof(", kRecordName<T>, ")"});
  }
  if (in->size < firstVersionSize) {
    return Fail(LUMO_ERROR_RECORD_SIZE,
                {"the ", kRecordName<T>, "'s size is ", in->size, "; set .size = sizeof(", kRecordName<T>, ") (",
                 sizeof(T), " in this header; at least ", firstVersionSize, ", its first version's)"});
  }
  out = T{};
  std::memcpy(&out, in, std::min<std::size_t>(in->size, sizeof(T)));
  return LUMO_OK;
}

}  // namespace tessaro::lumo::capi
