// The detail of the last failed call, kept per thread: what lumo_last_error_detail
// returns. In process and in the broker's client alike.
//
// WHEN. Every lumo_ call that returns a failure status sets it first, naming the
// argument and the fix, or the cause it met. A call that succeeds leaves it as
// it was, so a success costs nothing here, and callbacks never touch it: the
// relays on engine threads pay nothing for it. A host reads it right after the
// failing call, on the same thread.
#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "capi/lumo_media_c.h"

namespace tessaro::lumo::capi {

// Replaces the calling thread's detail. Never throws: when memory runs out the
// detail says so instead.
void SetErrorDetail(std::string_view detail) noexcept;

// The calling thread's detail, "" when none was set; valid until the next Set.
const char* ErrorDetail() noexcept;

// One piece of a detail: a text, or a number written in decimal.
class DetailPiece {
 public:
  // NOLINTNEXTLINE(google-explicit-constructor): pieces are written inline, as in a format
  DetailPiece(std::string_view text) noexcept : text_(text) {}
  // NOLINTNEXTLINE(google-explicit-constructor)
  DetailPiece(const char* text) noexcept : text_(text) {}
  // NOLINTNEXTLINE(google-explicit-constructor)
  DetailPiece(const std::string& text) noexcept : text_(text) {}
  template <std::integral Number>
  // NOLINTNEXTLINE(google-explicit-constructor)
  DetailPiece(Number number) noexcept
      : digits_(static_cast<std::size_t>(std::to_chars(number_, number_ + sizeof number_, number).ptr - number_)) {}

  std::string_view Text() const noexcept { return digits_ > 0 ? std::string_view(number_, digits_) : text_; }

 private:
  std::string_view text_;
  char number_[24] = {};
  std::size_t digits_ = 0;
};

// Replaces the calling thread's detail with the pieces joined.
void SetErrorDetail(std::initializer_list<DetailPiece> pieces) noexcept;

// Sets the detail and returns `status`: the failure paths'
// `return Fail(LUMO_ERROR_LENGTH, {"capacity is ", capacity, "; ..."})`.
inline lumo_status Fail(lumo_status status, std::initializer_list<DetailPiece> pieces) noexcept {
  SetErrorDetail(pieces);
  return status;
}

// The failures every function of both libraries shares, detail set:
// `handle` is NULL (LUMO_ERROR_NULL_ARGUMENT);
lumo_status NullHandle() noexcept;
// a required out-pointer `name` of type `type` is NULL (LUMO_ERROR_NULL_ARGUMENT);
lumo_status NullOut(const char* name, const char* type) noexcept;
// the exception being handled reached the boundary (LUMO_ERROR_NO_MEMORY for
// std::bad_alloc, else LUMO_ERROR_INTERNAL, with its what()). Call it in a catch.
lumo_status CurrentExceptionFailure() noexcept;

}  // namespace tessaro::lumo::capi
