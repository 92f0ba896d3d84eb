// lumo-bench for Windows: the text relay rows through the shipped DLLs,
// lumo_media.dll (relay_text_<N>t) and lumo_media_c.dll (relay_c_text_<N>t),
// each against its in-run baseline, run and tabled as lumo-bench runs them on
// Linux (Main.cpp), on the harness in bench/harness. Only these rows run here:
// the events that Windows hosts receive through the two DLLs.
#include <string_view>
#include <vector>

#include "bench/Comparison.h"

int main(int argc, char** argv) {
  std::vector<lumo_bench::Comparison> comparisons;
  for (const lumo_bench::Comparison& row : lumo_bench::RelayComparisons()) {
    if (std::string_view(row.name).starts_with("relay_text_")) {
      comparisons.push_back(row);
    }
  }
  for (const lumo_bench::Comparison& row : lumo_bench::CRelayComparisons()) {
    comparisons.push_back(row);
  }
  return lumo_bench::RunComparisons(argc, argv, comparisons);
}
