// One message of the protocol in memory, and its frame on the channel: encoded
// with FlatBuffers (remote/Frame.fbs), checked on the way in by FlatBuffers'
// verifier and against the table of remote/Operations.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/Operations.h"

namespace tessaro::lumo::remote {

enum class Kind : std::uint8_t { kHello, kWelcome, kCall, kAnswer, kEvent, kCredit };

// A text argument as the caller gave it: absent for a NULL pointer; `length` as
// given (-1: `bytes` ran up to the first NUL).
struct TextArgument {
  bool present = true;
  std::string bytes;
  std::int32_t length = 0;

  // A text the library made: present, its length its own.
  static TextArgument Of(std::string text);
  // The caller's (data, length), read by the C interface's rule (capi::HostText):
  // nothing is read for a NULL pointer or a length below -1.
  static TextArgument FromCaller(const char* data, std::int32_t length);
  // The pointer to hand on: NULL when absent, else NUL-terminated bytes.
  const char* Data() const { return present ? bytes.c_str() : nullptr; }
};

struct Message {
  Kind kind = Kind::kCall;
  std::uint64_t conversation = 0;
  std::uint16_t code = 0;
  std::uint32_t version = 0;
  std::int32_t status = 0;
  std::vector<std::int64_t> ints;
  std::vector<TextArgument> texts;
  // An Answer whose status is a failure (below 0): why, as the broker's library
  // said it on the serving thread; at most kMaxDetailBytes. Empty otherwise.
  std::string detail;
};

// The answer to operation `code` that carries only `status`: zeros and empty
// texts where its shape wants them, and no list.
Message FailedAnswer(std::uint16_t code, std::int32_t status);

// `detail` as an Answer carries it: whole up to kMaxDetailBytes, else cut at a
// character's start and ended by a note of its whole size.
std::string BoundedDetail(std::string_view detail);

// An upper bound of the encoded size of `message`, before encoding it: above
// kMaxFrameBytes, the message is not encoded (FlatBuffers stops at 2 GiB).
std::size_t FrameBytesBound(const Message& message);

// The whole frame: length prefix, then the encoded message.
std::vector<std::uint8_t> EncodeFrame(const Message& message);

// The message in `body` (a frame without its prefix), or nothing when it is not
// a well-formed Frame, or its code and arguments do not match the table (an
// Answer is checked as the answer to operation `code`).
std::optional<Message> DecodeFrame(const std::uint8_t* body, std::size_t size);

}  // namespace tessaro::lumo::remote
