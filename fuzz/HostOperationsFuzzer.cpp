// libFuzzer entry point: sequences of host operations on the stand-in engine (fuzz/Checks.h). A problem
// found is printed and ends the run as a crash, so libFuzzer keeps the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/Checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto problems = lumo_fuzz::CheckHostSequence(data, size);
  for (const auto& problem : problems) {
    std::fprintf(stderr, "problem: %s\n", problem.c_str());
  }
  if (!problems.empty()) {
    std::abort();
  }
  return 0;
}
