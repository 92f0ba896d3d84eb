// Passes every report on to Google Benchmark's own display reporter and, at the
// end, prints one table: a line per comparison with the library's time, the
// baseline's time and their ratio (library / baseline), each the median over the
// repetitions. The ratio is the median of the ratios of runs with the same
// repetition index, which run close together under random interleaving.
//
// Times are CPU time in nanoseconds per event; with several threads, per event
// per thread. Noise and allocations per event go to the error stream.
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
  // The runs of one side of a comparison, by repetition index.
  struct Side {
    std::map<long, double> nanoseconds;
    std::map<long, double> allocations;
  };

  std::unique_ptr<benchmark::BenchmarkReporter> display_;
  std::vector<std::string> names_;
  std::ostream& table_;
  std::map<std::string, Side> sides_;  // by benchmark name, e.g. "relay_text_1t/library"
};

}  // namespace lumo_bench
