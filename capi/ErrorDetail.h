// The detail of the last failed call, kept per thread: what lumo_last_error_detail
// returns. In process and in the broker's client alike.
#pragma once

#include <string_view>

namespace tessaro::lumo::capi {

// Replaces the calling thread's detail. Never throws: when memory runs out the
// detail says so instead.
void SetErrorDetail(std::string_view detail) noexcept;

// The calling thread's detail, "" when none was set; valid until the next Set.
const char* ErrorDetail() noexcept;

}  // namespace tessaro::lumo::capi
