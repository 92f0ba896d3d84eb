// Texts across the C boundary: in as pointer and length, out into a host buffer.
#pragma once

#include <cstdint>
#include <string>

#include "capi/lumo_media_c.h"

namespace tessaro::lumo::capi {

// Copies a host text (length -1: up to its first NUL; NULL with length 0: empty)
// into `text`. LUMO_ERROR_LENGTH below -1, LUMO_ERROR_NULL_ARGUMENT for NULL with
// another length.
lumo_status ReadText(const char* data, std::int32_t length, std::string& text);
lumo_status ReadText(const lumo_text& in, std::string& text);

// Writes `text` and a NUL into the buffer when it fits, else the empty text (when
// capacity > 0); returns the text's length. LUMO_ERROR_LENGTH for a negative
// capacity, LUMO_ERROR_NULL_ARGUMENT for a NULL buffer with capacity > 0.
std::int32_t WriteText(const std::string& text, char* buffer, std::int32_t capacity);

// The checks of WriteText's arguments alone: LUMO_OK when they are usable.
lumo_status CheckBuffer(const char* buffer, std::int32_t capacity);

// A length for the host; texts of the engine never reach 2 GiB.
std::int32_t LengthOf(const std::string& text);

}  // namespace tessaro::lumo::capi
