#include <array>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/Comparison.h"
#include "bench/TableReporter.h"

namespace lumo_bench {

void Register(const std::vector<Comparison>& comparisons, int passes) {
  for (int pass = 0; pass < passes; ++pass) {
    for (const Comparison& comparison : comparisons) {
      const std::pair<const char*, BenchmarkFunction> library{"/library", comparison.library};
      const std::pair<const char*, BenchmarkFunction> baseline{"/baseline", comparison.baseline};
      for (const auto& [side, function] :
           pass % 2 == 0 ? std::array{library, baseline} : std::array{baseline, library}) {
        benchmark::internal::Benchmark* registered =
            benchmark::RegisterBenchmark((comparison.name + side).c_str(), function);
        if (comparison.threads > 1) {
          registered->Threads(comparison.threads);
        }
        if (comparison.iterations > 0) {
          registered->Iterations(comparison.iterations);
        }
      }
    }
  }
}

void ReportAllocations(benchmark::State& state, std::uint64_t before) {
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(AllocationsOnThisThread() - before), benchmark::Counter::kAvgIterations);
}

namespace {

constexpr char kPassesFlag[] = "--lumo_passes=";

// Takes --lumo_passes=<n> out of the arguments; 1 when absent, 0 when malformed.
int TakePasses(int& argc, char** argv) {
  int passes = 1;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kPassesFlag, sizeof kPassesFlag - 1) == 0) {
      char* end = nullptr;
      const long value = std::strtol(argv[i] + sizeof kPassesFlag - 1, &end, 10);
      passes = *end == '\0' && value > 0 && value <= 1000 ? static_cast<int>(value) : 0;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return passes;
}

}  // namespace

int RunComparisons(int argc, char** argv, const std::vector<Comparison>& comparisons) {
  // A host process with an engine runs several threads. While a process has only
  // one, the standard library counts shared references without atomic
  // operations; a thread started first keeps every run on the atomic counts.
  std::thread([] {}).join();
  const int passes = TakePasses(argc, argv);
  if (passes == 0) {
    std::cerr << "lumo-bench: --lumo_passes takes a number from 1 to 1000\n";
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  Register(comparisons, passes);
  std::vector<std::string> names;
  names.reserve(comparisons.size());
  for (const Comparison& comparison : comparisons) {
    names.emplace_back(comparison.name);
  }
  std::unique_ptr<benchmark::BenchmarkReporter> display(benchmark::CreateDefaultDisplayReporter());
  display->SetOutputStream(&std::cerr);
  TableReporter reporter(std::move(display), std::move(names), std::cout);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace lumo_bench
