// lumo-bench: the media manager's hot paths against hand-written baselines, run
// in one process with the same flags. Takes Google Benchmark's flags; prints its
// report on the error stream and the table of comparisons on standard output.
#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/Comparison.h"
#include "bench/TableReporter.h"

namespace lumo_bench {

void Register(const std::vector<Comparison>& comparisons) {
  for (const Comparison& comparison : comparisons) {
    const std::string name = comparison.name;
    for (const auto& [side, function] :
         {std::pair{"/library", comparison.library}, {"/baseline", comparison.baseline}}) {
      benchmark::internal::Benchmark* registered = benchmark::RegisterBenchmark((name + side).c_str(), function);
      if (comparison.threads > 1) {
        registered->Threads(comparison.threads);
      }
      if (comparison.iterations > 0) {
        registered->Iterations(comparison.iterations);
      }
    }
  }
}

void ReportAllocations(benchmark::State& state, std::uint64_t before) {
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(AllocationsOnThisThread() - before), benchmark::Counter::kAvgIterations);
}

}  // namespace lumo_bench

int main(int argc, char** argv) {
  // A host process with an engine runs several threads. While a process has only
  // one, the standard library counts shared references without atomic
  // operations; a thread started first keeps every run on the atomic counts.
  std::thread([] {}).join();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  std::vector<std::string> names;
  for (const auto& comparisons :
       {lumo_bench::RelayComparisons(), lumo_bench::SwapComparisons(), lumo_bench::CommandComparisons()}) {
    lumo_bench::Register(comparisons);
    for (const lumo_bench::Comparison& comparison : comparisons) {
      names.emplace_back(comparison.name);
    }
  }
  std::unique_ptr<benchmark::BenchmarkReporter> display(benchmark::CreateDefaultDisplayReporter());
  display->SetOutputStream(&std::cerr);
  lumo_bench::TableReporter reporter(std::move(display), std::move(names), std::cout);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
