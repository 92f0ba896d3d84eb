// Reads a fuzz input as a stream of small decisions. Past the end every read
// answers zero or empty, so any input, the empty one too, is a whole run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lumo_fuzz {

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool Empty() const { return at_ >= size_; }

  std::uint8_t Byte() { return Empty() ? 0 : data_[at_++]; }

  // One of 0 .. count - 1.
  unsigned Choice(unsigned count) { return count == 0 ? 0 : Byte() % count; }

  bool Bool() { return (Byte() & 1) != 0; }

  // Four bytes, little-endian, any value of int.
  int Int() {
    std::uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      value |= static_cast<std::uint32_t>(Byte()) << shift;
    }
    return static_cast<int>(value);
  }

  // A length byte (below maxLength + 1), then that many bytes, NULs included.
  std::string Bytes(std::size_t maxLength) {
    std::size_t length = Byte() % (maxLength + 1);
    std::string bytes;
    while (length-- > 0 && !Empty()) {
      bytes += static_cast<char>(Byte());
    }
    return bytes;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace lumo_fuzz
