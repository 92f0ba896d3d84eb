// Texts across the C boundary: in as pointer and length, out into a host buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "capi/lumo_media_c.h"

namespace tessaro::lumo::capi {

// The bytes of a host text as (data, length) gives it: length -1 runs up to the
// first NUL, NULL with length 0 is the empty text. Nothing for a length below -1
// or NULL with another length, whose bytes are never read. Inline: the broker's
// client reads every text argument with it.
inline std::optional<std::string_view> HostText(const char* data, std::int32_t length) {
  if (length < -1 || (data == nullptr && length != 0)) {
    return std::nullopt;
  }
  if (data == nullptr) {
    return std::string_view();
  }
  return length == -1 ? std::string_view(data, std::strlen(data))
                      : std::string_view(data, static_cast<std::size_t>(length));
}

// Copies a host text (HostText's rules) into `text`. LUMO_ERROR_LENGTH below -1,
// LUMO_ERROR_NULL_ARGUMENT for NULL with another length.
lumo_status ReadText(const char* data, std::int32_t length, std::string& text);
lumo_status ReadText(const lumo_text& in, std::string& text);

// Writes `text` and a NUL into the buffer when it fits, else the empty text (when
// capacity > 0); returns the text's length. LUMO_ERROR_LENGTH for a negative
// capacity, LUMO_ERROR_NULL_ARGUMENT for a NULL buffer with capacity > 0.
std::int32_t WriteText(const std::string& text, char* buffer, std::int32_t capacity);

// The checks of WriteText's arguments alone: LUMO_OK when they are usable.
lumo_status CheckBuffer(const char* buffer, std::int32_t capacity);

// Throws std::length_error: a text of 2 GiB or more.
[[noreturn]] void ThrowTooLong();

// A length for the host; texts of the engine never reach 2 GiB. Inline: every
// event with a text takes it.
inline std::int32_t LengthOf(const std::string& text) {
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) [[unlikely]] {
    ThrowTooLong();
  }
  return static_cast<std::int32_t>(text.size());
}

}  // namespace tessaro::lumo::capi
