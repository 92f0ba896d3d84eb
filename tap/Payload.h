// An entry's payload in the recorder's buffer: the raw values of a call or an
// event, captured on the calling thread and read back by the writer thread,
// which formats them. Plain values (numbers, enums, bools, pointers, Literal) are
// copied as they are; a text is copied with its length, so the writer reads it
// after the caller's text is gone.
//
// A capture is sized first (Size), then written (Write) into the bytes the
// recorder reserved for it; Reader reads the values back in the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "engine/OrvoTypes.h"
#include "transcript/TranscriptFormat.h"

namespace tap::payload {

// A text that outlives every entry that names it (an operation's name, a
// separator, the engine wrapper's name): kept by address, as one pointer.
struct Literal {
  const char* text = "";
  constexpr Literal() = default;
  // Implicit, as a string_view is from its text.
  template <std::size_t N>
  constexpr Literal(const char (&literal)[N]) : text(literal) {}  // NOLINT(google-explicit-constructor)
  // A text that lives as long as the process, such as the name of an object never freed.
  static constexpr Literal Lasting(const char* lasting) {
    Literal literal;
    literal.text = lasting;
    return literal;
  }
  std::string_view view() const { return text; }
};

// The engine's records that hold no text, copied byte for byte.
template <typename T>
concept TextFreeRecord =
    std::is_same_v<T, OrvoRTCSdk::EngineViewInfo> || std::is_same_v<T, OrvoRTCSdk::EngineEncodingInfo>;

template <typename T>
concept Plain = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, void*> ||
    std::is_same_v<T, Literal> || TextFreeRecord<T>;

// A value the payload carries: a plain one, a C text (null stays null) or a
// std::string_view copied whole.
template <typename T>
concept Capturable = Plain<T> || std::is_same_v<T, const char*> || std::is_same_v<T, std::string_view>;

// A C text longer than a line is cut to a line's length: the line cuts it there anyway.
inline constexpr std::size_t kMaxText = transcript::LineBuilder::kCapacity;
inline constexpr std::uint32_t kNullText = 0xFFFFFFFFu;

// A value as captured: plain values as they are, texts with their length measured once.
template <typename T>
struct Captured {
  T value;
  static constexpr std::size_t size() { return sizeof(T); }
};
template <>
struct Captured<const char*> {
  const char* data;
  std::uint32_t length;  // kNullText for null
  std::size_t size() const { return sizeof length + (data != nullptr ? length + 1 : 0); }
};
template <>
struct Captured<std::string_view> {
  std::string_view value;
  std::size_t size() const { return sizeof(std::uint32_t) + value.size(); }
};

template <Plain T>
Captured<T> Capture(const T& value) {
  return {value};
}
inline Captured<const char*> Capture(const char* text) {
  return {text, text != nullptr ? static_cast<std::uint32_t>(strnlen(text, kMaxText)) : kNullText};
}
inline Captured<std::string_view> Capture(std::string_view text) { return {text}; }

// The bytes of the captured values, in order.
template <typename... Values>
std::size_t Size(const Captured<Values>&... values) {
  return (std::size_t{0} + ... + values.size());
}

class Writer {
 public:
  explicit Writer(std::byte* at) : at_(at) {}
  template <Plain T>
  void Put(const Captured<T>& captured) {
    Copy(&captured.value, sizeof(T));
  }
  void Put(const Captured<const char*>& text) {
    Copy(&text.length, sizeof text.length);
    if (text.data != nullptr) {
      CopyText(text.data, text.length);
      *at_++ = std::byte{0};
    }
  }
  void Put(const Captured<std::string_view>& text) {
    const auto length = static_cast<std::uint32_t>(text.value.size());
    Copy(&length, sizeof length);
    CopyText(text.value.data(), length);
  }
  template <typename... Values>
  void PutAll(const Captured<Values>&... values) {
    (Put(values), ...);
  }

 private:
  void Copy(const void* from, std::size_t size) {
    std::memcpy(at_, from, size);
    at_ += size;
  }
  // A text of up to 32 bytes, as most are, in two copies of a fixed size that
  // overlap, without a call; a longer one by memcpy.
  void CopyText(const void* from, std::size_t size) {
    const auto* source = static_cast<const std::byte*>(from);
    if (size >= 16 && size <= 32) {
      CopyOverlapping<16>(source, size);
    } else if (size >= 8 && size < 16) {
      CopyOverlapping<8>(source, size);
    } else if (size >= 4 && size < 8) {
      CopyOverlapping<4>(source, size);
    } else if (size != 0) {  // an empty view may have no text at all
      std::memcpy(at_, source, size);
    }
    at_ += size;
  }
  // The first and the last N of `size` bytes, N <= size <= 2N: all of them.
  template <std::size_t N>
  void CopyOverlapping(const std::byte* source, std::size_t size) {
    std::memcpy(at_, source, N);
    std::memcpy(at_ + size - N, source + size - N, N);
  }
  std::byte* at_;
};

class Reader {
 public:
  explicit Reader(const std::byte* at) : at_(at) {}
  template <Plain T>
  T Get() {
    T value;
    std::memcpy(&value, at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }
  template <typename T>
  requires std::is_same_v<T, const char*>
  const char* Get() {
    const auto length = Get<std::uint32_t>();
    if (length == kNullText) {
      return nullptr;
    }
    const char* text = reinterpret_cast<const char*>(at_);
    at_ += length + 1;
    return text;
  }
  template <typename T>
  requires std::is_same_v<T, std::string_view> std::string_view Get() {
    const auto length = Get<std::uint32_t>();
    const std::string_view text(reinterpret_cast<const char*>(at_), length);
    at_ += length;
    return text;
  }

 private:
  const std::byte* at_;
};

}  // namespace tap::payload
