/*
 * Keeps one failure text per thread and builds the failures that the C functions share. Fail
 * passes its pieces to SetErrorDetail, which joins them into the calling thread's string, and
 * ErrorDetail hands out a pointer into that same string.
 */
#include "capi/ErrorDetail.h"

#include <exception>
#include <new>
#include <string>

namespace tessaro::lumo::capi {
namespace {

constexpr std::string_view kNoMemory = "the detail of this failure could not be kept: memory ran out";

struct Detail {
  std::string text;
  bool lost = false;  // the last Set could not store its text
};

Detail& ThisThreadsDetail() noexcept {
  thread_local Detail detail;
  return detail;
}

}  // namespace

void SetErrorDetail(std::string_view detail) noexcept { SetErrorDetail(std::initializer_list<DetailPiece>{detail}); }

void SetErrorDetail(std::initializer_list<DetailPiece> pieces) noexcept {
  Detail& kept = ThisThreadsDetail();
  try {
    // A piece must not view the kept text itself, for instance through ErrorDetail(): it is
    // emptied before the pieces are read.
    kept.text.clear();
    for (const DetailPiece& piece : pieces) {
      kept.text.append(piece.Text());
    }
    kept.lost = false;
  } catch (...) {
    kept.lost = true;
  }
}

lumo_status NullHandle() noexcept {
  return Fail(LUMO_ERROR_NULL_ARGUMENT,
              {"the lumo_media handle is NULL; pass the handle that lumo_open_instance or lumo_create_instance gave"});
}

lumo_status NullOut(const char* name, const char* type) noexcept {
  return Fail(LUMO_ERROR_NULL_ARGUMENT, {name, " is NULL; pass the address of a ", type, " to receive the answer"});
}

lumo_status CurrentExceptionFailure() noexcept {
  try {
    // Rethrows the exception being handled so that the clauses below can sort it by type. With
    // none being handled, `throw;` ends the process.
    throw;
  } catch (const std::bad_alloc&) {
    return Fail(LUMO_ERROR_NO_MEMORY, {"memory ran out inside the library (std::bad_alloc); nothing of the call ran "
                                       "past that point"});
  } catch (const std::exception& failure) {
    return Fail(LUMO_ERROR_INTERNAL, {"an exception inside the library: ", failure.what()});
  } catch (...) {
    return Fail(LUMO_ERROR_INTERNAL, {"an exception of an unknown type inside the library"});
  }
}

const char* ErrorDetail() noexcept {
  const Detail& kept = ThisThreadsDetail();
  // data() is NUL-terminated here only because kNoMemory views a whole string literal.
  return kept.lost ? kNoMemory.data() : kept.text.c_str();
}

}  // namespace tessaro::lumo::capi
