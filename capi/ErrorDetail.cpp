#include "capi/ErrorDetail.h"

#include <string>

#include "capi/lumo_media_c.h"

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

void SetErrorDetail(std::string_view detail) noexcept {
  Detail& kept = ThisThreadsDetail();
  try {
    kept.text.assign(detail);
    kept.lost = false;
  } catch (...) {
    kept.lost = true;
  }
}

const char* ErrorDetail() noexcept {
  const Detail& kept = ThisThreadsDetail();
  return kept.lost ? kNoMemory.data() : kept.text.c_str();
}

}  // namespace tessaro::lumo::capi

extern "C" {

const char* lumo_last_error_detail(void) { return tessaro::lumo::capi::ErrorDetail(); }

}  // extern "C"
