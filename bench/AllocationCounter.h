// Counts allocations: this executable replaces the global operator new and
// new[] (plain and nothrow; the aligned forms are not used here), which add one
// to a count of the calling thread and pass the request on to malloc.
#pragma once

#include <cstdint>

namespace lumo_bench {

// Allocations made by the calling thread since it started.
std::uint64_t AllocationsOnThisThread() noexcept;

}  // namespace lumo_bench
