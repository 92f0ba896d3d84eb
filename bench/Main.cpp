// lumo-bench: the media manager's hot paths against hand-written baselines, run
// in one process with the same flags. Takes Google Benchmark's flags and
// --lumo_passes=<n> (default 1), the number of library/baseline pairs per row;
// prints Google Benchmark's report on the error stream and the table of
// comparisons on standard output.
#include <vector>

#include "bench/Comparison.h"

int main(int argc, char** argv) {
  std::vector<lumo_bench::Comparison> comparisons;
  for (auto&& group : {lumo_bench::RelayComparisons(), lumo_bench::CRelayComparisons(), lumo_bench::SwapComparisons(),
                       lumo_bench::CommandComparisons(), lumo_bench::QueueComparisons(), lumo_bench::TapComparisons(),
                       lumo_bench::BrokerComparisons()}) {
    comparisons.insert(comparisons.end(), group.begin(), group.end());
  }
  return lumo_bench::RunComparisons(argc, argv, comparisons);
}
