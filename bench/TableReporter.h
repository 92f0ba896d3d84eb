// Passes every report on to Google Benchmark's own display reporter and, at the
// end, prints one table: a line per comparison with the library's time, the
// baseline's time, their ratio (library / baseline), each the median over the
// passes, and the ratio's noise (interquartile range / median). A row whose ratio
// is noisier than 20% ends with "noisy". The ratio is the median of the ratios of
// pairs: the k-th run of a row's library with the k-th run of its baseline, which
// follow each other directly (Register() in Comparison.h).
//
// Times are CPU time in nanoseconds per event; with several threads, per event
// per thread. A side that reports a latency is shown by it instead:
//   "worst_ns"  the slowest call of a run. The row shows each side's slowest call
//               of all its runs, and the ratio of those two; its noise is still
//               that of the per-pass ratios.
//   "p99_ns"    (without "worst_ns") the 99th percentile of a run's calls, shown
//               as the median over the passes like a time.
//   "added_ns"  the time the side adds to another path per item (the tap's per
//               engine call), shown like a time.
// Each side's noise, allocations per event and latencies (p50 and p99: medians
// over the passes; max: the largest "max_ns" or "worst_ns" of all its runs) go to
// the error stream.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace lumo_bench {

class TableReporter : public benchmark::BenchmarkReporter {
 public:
  // Rows in the order of `names`; `table` receives the table.
  TableReporter(std::unique_ptr<benchmark::BenchmarkReporter> display, std::vector<std::string> names,
                std::ostream& table);

  bool ReportContext(const Context& context) override;
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  // The runs of one side of a comparison, by their order of arrival.
  struct Side {
    long runs = 0;
    bool byWorst = false;  // shown by "worst_ns"
    std::map<long, double> nanoseconds;
    std::map<long, double> allocations;
    std::map<std::string, std::map<long, double>> latencies;  // by counter name
  };

  void AddLatencyLines(const std::string& name, std::string& out) const;

  std::unique_ptr<benchmark::BenchmarkReporter> display_;
  std::vector<std::string> names_;
  std::ostream& table_;
  std::map<std::string, Side> sides_;  // by benchmark name, e.g. "relay_text_1t/library"
};

}  // namespace lumo_bench
