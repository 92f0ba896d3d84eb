// What this process holds, as the loss tests measure it.
#pragma once

#include <cstddef>
#include <filesystem>

namespace lumo_test {

// Entries of a folder of /proc/self: "/proc/self/fd" (descriptors) or
// "/proc/self/task" (threads).
inline std::size_t Entries(const char* folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
    ++count;
  }
  return count;
}

}  // namespace lumo_test
