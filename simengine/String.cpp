// OrvoRTCSdk::String: a heap copy of a NUL-terminated text, or no text at all.
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/OrvoString.h"

namespace OrvoRTCSdk {
namespace {

// A heap copy of `text` with its NUL, or null for a null text.
char* CopyOf(const char* text, std::uint32_t size) {
  if (text == nullptr) {
    return nullptr;
  }
  char* copy = new char[size + 1];
  std::memcpy(copy, text, size + 1);
  return copy;
}

std::uint32_t LengthOf(const char* text) { return text == nullptr ? 0 : static_cast<std::uint32_t>(std::strlen(text)); }

}  // namespace

String::String() : String("") {}

String::String(const char* text) : data_(nullptr), size_(LengthOf(text)), reserved_(0) { data_ = CopyOf(text, size_); }

String::String(const String& other) : data_(CopyOf(other.data_, other.size_)), size_(other.size_), reserved_(0) {}

String& String::operator=(const String& other) {
  if (this != &other) {
    char* copy = CopyOf(other.data_, other.size_);
    delete[] data_;
    data_ = copy;
    size_ = other.size_;
  }
  return *this;
}

String::~String() { delete[] data_; }

const char* String::c_str() const { return data_; }

}  // namespace OrvoRTCSdk
