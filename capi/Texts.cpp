/*
 * Copies texts between the host's memory and std::string: ReadText takes one in, and WriteText
 * gives one out once CheckBuffer has accepted the buffer. Refused arguments go through Fail, whose
 * status is returned.
 */
#include "capi/Texts.h"

#include <cstring>
#include <limits>
#include <stdexcept>

#include "capi/ErrorDetail.h"

namespace tessaro::lumo::capi {

lumo_status ReadText(const char* data, std::int32_t length, std::string& text) {
  const std::optional<std::string_view> bytes = HostText(data, length);
  if (bytes) {
    text.assign(*bytes);
    return LUMO_OK;
  }
  // HostText refuses for two reasons; the length is tested first, so NULL with -5 is a length
  // error and NULL with -1 a null one. `text` stays unchanged in both.
  if (length < -1) {
    return Fail(LUMO_ERROR_LENGTH, {"a text's length is ", length,
                                    "; pass its length in bytes, or -1 for a text that ends at its first NUL"});
  }
  return Fail(LUMO_ERROR_NULL_ARGUMENT,
              {"a text is NULL with length ", length, "; pass the text, or NULL with length 0 for the empty text"});
}

lumo_status ReadText(const lumo_text& in, std::string& text) { return ReadText(in.data, in.length, text); }

lumo_status CheckBuffer(const char* buffer, std::int32_t capacity) {
  if (capacity < 0) {
    return Fail(LUMO_ERROR_LENGTH,
                {"the buffer's capacity is ", capacity, "; pass its size in bytes, or 0 to learn the length only"});
  }
  if (buffer == nullptr && capacity > 0) {
    return Fail(LUMO_ERROR_NULL_ARGUMENT, {"the buffer is NULL with capacity ", capacity,
                                           "; pass a buffer of that many bytes, or capacity 0 to learn the length"});
  }
  return LUMO_OK;
}

std::int32_t WriteText(const std::string& text, char* buffer, std::int32_t capacity) {
  const lumo_status status = CheckBuffer(buffer, capacity);
  if (status != LUMO_OK) {
    return status;
  }
  const std::int32_t length = LengthOf(text);
  // Strictly less, to leave room for the NUL: 5 bytes need capacity 6. With capacity 5 the host
  // gets "" and the result 5, so a result not below the capacity means it did not fit.
  if (length < capacity) {
    std::memcpy(buffer, text.data(), text.size());
    buffer[length] = '\0';
  } else if (capacity > 0) {
    buffer[0] = '\0';  // never a cut text
  }
  return length;
}

// Kept out of line so that the inline LengthOf holds only a call.
void ThrowTooLong() { throw std::length_error("text too long for the C interface"); }

}  // namespace tessaro::lumo::capi
