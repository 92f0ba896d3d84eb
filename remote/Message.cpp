/*
 * Turns protocol messages into length-prefixed FlatBuffers frames and back, and prepares the
 * texts, failed answers and failure details they carry. Encoding writes a message as it stands;
 * the shape checks sit on the decoding side, so a sender learns of a mismatch only when its peer
 * refuses the frame. Decoding first verifies the buffer's structure, then copies the fields out,
 * and last compares the kind, code and argument counts with the tables. EncodeFrame puts a prefix
 * of 4 bytes in front, while DecodeFrame expects a body with that prefix already taken off.
 */
#include "remote/Message.h"

#include <cstring>
#include <string>
#include <utility>

#include "capi/Texts.h"
#include "remote/Frame_generated.h"

namespace tessaro::lumo::remote {
namespace {

// A Text table for every kFrameBytesPerText bytes at most, and the frame's own.
constexpr std::size_t kMaxTablesPerFrame = kMaxFrameBytes / kFrameBytesPerText + 1;

// A text's bytes agree with the length it came with.
bool Consistent(const TextArgument& text) {
  // FromCaller keeps the given length beside a NULL pointer, so an absent text may carry any
  // length.
  if (!text.present) {
    return true;
  }
  if (text.length >= 0) {
    return text.bytes.size() == static_cast<std::size_t>(text.length);
  }
  // With -1 the bytes ended at the first NUL, so a NUL among them contradicts the length.
  if (text.length == -1) {
    return text.bytes.find('\0') == std::string::npos;
  }
  // Below -1 nothing was read, so there can be no bytes.
  return text.bytes.empty();
}

bool Fits(std::size_t count, std::uint8_t expected) { return expected == kAny || count == expected; }

bool MatchesShape(const Message& message, Shape shape) {
  return Fits(message.ints.size(), shape.ints) && Fits(message.texts.size(), shape.texts);
}

// The message's code names an entry of the table for its kind, and its
// arguments have that entry's shape.
bool MatchesTable(const Message& message) {
  const std::size_t code = message.code;
  switch (message.kind) {
    case Kind::kCall:
      return code > 0 && code < std::size(kOperationShapes) && MatchesShape(message, kOperationShapes[code].call);
    case Kind::kAnswer:
      return code > 0 && code < std::size(kOperationShapes) && MatchesShape(message, kOperationShapes[code].answer);
    case Kind::kEvent:
      // The table has kAny for both counts here, which cannot tie them together: a list of 2
      // entries needs 2 texts and 1 + 3 * 2 = 7 ints, an empty one just 1 int.
      if (code == static_cast<std::size_t>(Event::kEntryList)) {
        return !message.ints.empty() && message.ints.size() == 1 + 3 * message.texts.size();
      }
      return code > 0 && code < std::size(kEventShapes) && MatchesShape(message, kEventShapes[code]);
    case Kind::kCredit:
      return message.ints.size() == 1 && message.ints[0] > 0 && message.ints[0] <= kEventWindow &&
             message.texts.empty();
    case Kind::kHello:
    case Kind::kWelcome:
      return message.ints.empty() && message.texts.empty();
  }
  return false;
}

// Only a failed Answer explains itself, and within the bound.
bool DetailFits(const Message& message) {
  return message.detail.empty() ||
         (message.kind == Kind::kAnswer && message.status < 0 && message.detail.size() <= kMaxDetailBytes);
}

}  // namespace

TextArgument TextArgument::Of(std::string text) {
  TextArgument argument;
  // The size is taken before the move, which may leave `text` empty.
  argument.length = static_cast<std::int32_t>(text.size());
  argument.bytes = std::move(text);
  return argument;
}

TextArgument TextArgument::FromCaller(const char* data, std::int32_t length) {
  TextArgument argument;
  argument.length = length;
  argument.present = data != nullptr;
  argument.bytes = capi::HostText(data, length).value_or(std::string_view());
  return argument;
}

Message FailedAnswer(std::uint16_t code, std::int32_t status) {
  Message answer;
  answer.kind = Kind::kAnswer;
  answer.code = code;
  answer.status = status;
  const Shape shape = code < std::size(kOperationShapes) ? kOperationShapes[code].answer : Shape{0, 0};
  // kAny becomes no elements, not 255: a failed kGetCameraDevices, shaped {1, kAny}, gets one zero
  // int and no texts.
  answer.ints.assign(shape.ints == kAny ? 0 : shape.ints, 0);
  answer.texts.assign(shape.texts == kAny ? 0 : shape.texts, TextArgument::Of(""));
  return answer;
}

std::string BoundedDetail(std::string_view detail) {
  if (detail.size() <= kMaxDetailBytes) {
    return std::string(detail);
  }
  // For a detail of 10000 bytes the note takes 26, so at most 8166 bytes are kept and the result
  // stays within 8192.
  const std::string note = " [cut; " + std::to_string(detail.size()) + " bytes in all]";
  std::size_t keep = kMaxDetailBytes - note.size();
  // Never inside a UTF-8 sequence: back to the start of the character.
  while (keep > 0 && (static_cast<unsigned char>(detail[keep]) & 0xC0) == 0x80) {
    --keep;
  }
  return std::string(detail.substr(0, keep)) + note;
}

std::size_t FrameBytesBound(const Message& message) {
  // The frame's fields and vectors take under 128 bytes; each text its bytes
  // rounded up, its table and its offset; the detail its bytes, NUL and length.
  std::size_t bytes = 128 + 8 * message.ints.size() + message.detail.size() + 8;
  // 2 ints, no detail and one text of 5 bytes give 152 + 37 = 189.
  for (const TextArgument& text : message.texts) {
    bytes += text.bytes.size() + kFrameBytesPerText;
  }
  return bytes;
}

std::vector<std::uint8_t> EncodeFrame(const Message& message) {
  flatbuffers::FlatBufferBuilder builder(128 + 8 * message.ints.size());
  std::vector<flatbuffers::Offset<wire::Text>> texts;
  texts.reserve(message.texts.size());
  for (const TextArgument& text : message.texts) {
    // A null offset leaves the field out, which DecodeFrame reads back as an absent text; a
    // present but empty text still gets a vector of length 0.
    flatbuffers::Offset<flatbuffers::Vector<std::uint8_t>> data;
    if (text.present) {
      data = builder.CreateVector(reinterpret_cast<const std::uint8_t*>(text.bytes.data()), text.bytes.size());
    }
    texts.push_back(wire::CreateText(builder, data, text.length));
  }
  // FlatBuffers cannot nest builds, so every vector and string is finished before CreateFrame
  // starts the table that refers to them.
  const auto ints = builder.CreateVector(message.ints);
  const auto textVector = builder.CreateVector(texts);
  flatbuffers::Offset<flatbuffers::String> detail;
  if (!message.detail.empty()) {
    detail = builder.CreateString(message.detail);
  }
  builder.Finish(wire::CreateFrame(builder, message.conversation, static_cast<wire::Kind>(message.kind), message.code,
                                   message.version, message.status, ints, textVector, detail));
  const std::uint32_t size = builder.GetSize();
  std::vector<std::uint8_t> frame(4 + size);
  // Lowest byte first on any host: a size of 300 becomes 2C 01 00 00.
  for (int i = 0; i < 4; ++i) {
    frame[i] = static_cast<std::uint8_t>(size >> (8 * i));
  }
  std::memcpy(frame.data() + 4, builder.GetBufferPointer(), size);
  return frame;
}

std::optional<Message> DecodeFrame(const std::uint8_t* body, std::size_t size) {
  // The verifier must pass before GetFrame's accessors are used, as they follow offsets unchecked.
  // Nesting is limited to 8 levels and tables to 64 MiB / 32 + 1 = 2097153.
  flatbuffers::Verifier verifier(body, size, 8, kMaxTablesPerFrame);
  if (!wire::VerifyFrameBuffer(verifier)) {
    return std::nullopt;
  }
  const wire::Frame* frame = wire::GetFrame(body);
  // The verifier does not check enum values, so the range is tested before the cast to Kind.
  if (frame->kind() > wire::Kind_MAX) {
    return std::nullopt;
  }
  Message message;
  message.kind = static_cast<Kind>(frame->kind());
  message.conversation = frame->conversation();
  message.code = frame->code();
  message.version = frame->version();
  message.status = frame->status();
  // Vectors may be missing from a valid buffer; a missing one counts as empty and is left to the
  // shape check.
  if (const auto* ints = frame->ints()) {
    message.ints.assign(ints->begin(), ints->end());
  }
  if (const auto* texts = frame->texts()) {
    message.texts.reserve(texts->size());
    for (const wire::Text* text : *texts) {
      TextArgument argument;
      argument.length = text->length();
      argument.present = text->data() != nullptr;
      if (argument.present) {
        argument.bytes.assign(reinterpret_cast<const char*>(text->data()->data()), text->data()->size());
      }
      if (!Consistent(argument)) {
        return std::nullopt;
      }
      message.texts.push_back(std::move(argument));
    }
  }
  if (const auto* detail = frame->detail()) {
    message.detail = detail->str();
  }
  // Runs last because it needs the kind, code, status and final argument counts together. The
  // returned message owns copies of everything, so it does not depend on `body`.
  if (!MatchesTable(message) || !DetailFits(message)) {
    return std::nullopt;
  }
  return message;
}

}  // namespace tessaro::lumo::remote
