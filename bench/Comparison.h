// One row of the benchmark table: the library's path and its baseline, run the
// same way. Registered as "<name>/library" and "<name>/baseline", once per pass.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lumo_bench {

using BenchmarkFunction = void (*)(benchmark::State&);

struct Comparison {
  std::string name;
  BenchmarkFunction library;
  BenchmarkFunction baseline;
  int threads = 1;     // each thread runs the loop; times are per event per thread
  int iterations = 0;  // a fixed count, or 0 to let Google Benchmark choose
};

// "<prefix>_<threads>t", the name of a row measured at that many threads.
inline std::string Name(const char* prefix, int threads) {
  return std::string(prefix) + "_" + std::to_string(threads) + "t";
}

std::vector<Comparison> RelayComparisons();
std::vector<Comparison> CRelayComparisons();
std::vector<Comparison> SwapComparisons();
std::vector<Comparison> CommandComparisons();
std::vector<Comparison> QueueComparisons();
std::vector<Comparison> TapComparisons();
std::vector<Comparison> BrokerComparisons();

// Registers both sides of every comparison once per pass, so that the two runs of
// a pair follow each other directly: pass p runs the comparisons in order, each
// one's library first when p is even and its baseline first when p is odd. Run
// in registration order (no random interleaving), a change in the machine's load
// falls on both runs of a pair alike, and neither side always runs first.
void Register(const std::vector<Comparison>& comparisons, int passes);

// Runs `comparisons` as lumo-bench does: takes --lumo_passes=<n> (default 1) and
// the benchmark flags from the arguments, registers the passes, prints the
// benchmark's report on the error stream and the table (TableReporter.h) on
// standard output. Returns main's exit status.
int RunComparisons(int argc, char** argv, const std::vector<Comparison>& comparisons);

// Sets the counter "allocs": allocations per iteration on the calling thread since
// `before` (a value of AllocationsOnThisThread()).
void ReportAllocations(benchmark::State& state, std::uint64_t before);

// `value` as the compiler must assume any value of its type: what it points at
// can no longer be seen through, so virtual calls on it stay virtual.
template <typename T>
T* Opaque(T* value) {
  benchmark::DoNotOptimize(value);
  return value;
}

}  // namespace lumo_bench
