// The checks behind the fuzz targets, also replayed over their corpora by the
// stress suite. Each runs one input from scratch on the stand-in engine and
// answers the problems it found, empty when the library behaved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lumo_fuzz {

// Engine events with arbitrary texts (high bytes, embedded NULs, null), counts,
// entries and records, against a host listener that compares what it hears with
// what was sent; listeners set, emptied, dropped and throwing in between.
std::vector<std::string> CheckRelayInput(const std::uint8_t* data, std::size_t size);

// An arbitrary sequence of host operations (Init, Uninit, ReleaseInstance and
// SetListener included) against the stand-in with arbitrary null answers, lists
// and results, checking the ownership rules, that no engine call is made without
// an engine and that every fixed answer holds.
std::vector<std::string> CheckHostSequence(const std::uint8_t* data, std::size_t size);

// The listener lines of a problem report: "nothing" when there are none.
inline std::string Describe(const std::vector<std::string>& lines) {
  if (lines.empty()) {
    return "nothing ";
  }
  std::string out;
  for (const std::string& line : lines) {
    out += line + " ";
  }
  return out;
}

}  // namespace lumo_fuzz
