/*
 * Collects the figures of benchmark runs by benchmark name and, at the end, turns them into one
 * row per comparison. ReportRuns files each run in sides_ under its name and arrival index and
 * passes the batch on to the wrapped display. Finalize then looks up both sides of each name,
 * reduces their figures with the small statistics helpers and writes the rows. The index is what
 * ties a library run to its baseline run, so both sides have to report their passes in the same
 * order.
 */
#include "bench/TableReporter.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string_view>
#include <utility>

namespace lumo_bench {
namespace {

// Works on a copy, so the caller's order is kept. An even count averages the two middle values:
// {10, 1, 4, 2} sorts to 1, 2, 4, 10 and gives (2 + 4) / 2 = 3.
double Median(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Largest(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// The spread of the middle half of the values, relative to their median.
double RelativeInterquartileRange(std::vector<double> values) {
  // Below four values size() / 4 is 0, and the quartiles would be the extremes.
  if (values.size() < 4) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const double median = Median(values);
  // Skips size() / 4 values at each end. For 10, 11, 13, 14, 20 that is one: low 11, high 14,
  // median 13, so 3 / 13 = 0.23, enough for Finalize to add "noisy".
  const double low = values[values.size() / 4];
  const double high = values[values.size() - 1 - values.size() / 4];
  return median > 0 ? (high - low) / median : 0;
}

std::vector<double> Values(const std::map<long, double>& byRun) {
  std::vector<double> values;
  values.reserve(byRun.size());
  for (const auto& [run, value] : byRun) {
    values.push_back(value);
  }
  return values;
}

// Ratios of the runs with the same index: the two runs of each pair.
std::vector<double> PairedRatios(const std::map<long, double>& library, const std::map<long, double>& baseline) {
  std::vector<double> ratios;
  for (const auto& [run, libraryTime] : library) {
    const auto match = baseline.find(run);
    // A run that failed on either side has no entry in its map, so its pair drops out here, as
    // does a pair whose baseline can't serve as a divisor.
    if (match != baseline.end() && match->second > 0) {
      ratios.push_back(libraryTime / match->second);
    }
  }
  return ratios;
}

double ToNanoseconds(double time, benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kSecond:
      return time * 1e9;
    case benchmark::kMillisecond:
      return time * 1e6;
    case benchmark::kMicrosecond:
      return time * 1e3;
    case benchmark::kNanosecond:
      break;
  }
  return time;
}

constexpr double kNoisyRatio = 0.20;
constexpr const char* kLatencyCounters[] = {"p50_ns", "p99_ns", "max_ns", "worst_ns"};
// The figure that stands for a side in the table, the first one it reports (wall
// time per item, for rows that wait on another process; the time a side adds to
// another path, for rows that measure an addition).
constexpr const char* kShownLatencies[] = {"worst_ns", "p99_ns", "p50_ns", "wall_ns", "added_ns"};

}  // namespace

TableReporter::TableReporter(std::unique_ptr<benchmark::BenchmarkReporter> display, std::vector<std::string> names,
                             std::ostream& table)
    : display_(std::move(display)), names_(std::move(names)), table_(table) {}

bool TableReporter::ReportContext(const Context& context) { return display_->ReportContext(context); }

void TableReporter::ReportRuns(const std::vector<Run>& runs) {
  std::vector<Run> aggregates;
  for (const Run& run : runs) {
    if (run.run_type == Run::RT_Aggregate) {
      aggregates.push_back(run);
      continue;
    }
    // A failed run keeps its index, so that the runs after it still pair up.
    Side& side = sides_[run.run_name.function_name];
    const long index = side.runs++;
    if (!run.error_occurred) {
      side.nanoseconds[index] = ToNanoseconds(run.GetAdjustedCPUTime(), run.time_unit);
      const auto allocations = run.counters.find("allocs");
      if (allocations != run.counters.end()) {
        side.allocations[index] = allocations->second.value;
      }
      for (const char* latency : kLatencyCounters) {
        const auto counter = run.counters.find(latency);
        if (counter != run.counters.end()) {
          side.latencies[latency][index] = counter->second.value;
        }
      }
      // Replaces the CPU time stored above under the same index, so pairing and medians work alike
      // for either figure. The array's order is the priority: a run with both "worst_ns" and
      // "p99_ns" is shown by "worst_ns".
      for (const char* shown : kShownLatencies) {
        if (const auto counter = run.counters.find(shown); counter != run.counters.end()) {
          side.nanoseconds[index] = counter->second.value;
          side.byWorst = side.byWorst || std::string_view(shown) == "worst_ns";
          break;
        }
      }
    }
  }
  // With Google Benchmark's own repetitions the display shows only their statistics.
  display_->ReportRuns(aggregates.empty() ? runs : aggregates);
}

void TableReporter::Finalize() {
  display_->Finalize();
  char line[160];
  std::string table = "name library_ns baseline_ns ratio ratio_noise\n";
  std::string latencies = "\nlatencies in ns (p50 and p99: medians over the passes; max: over all):\n";
  std::string noise =
      "\nnoise (interquartile range / median over the passes) and allocations per event:\n"
      "name library_iqr baseline_iqr ratio_min ratio_max library_allocs baseline_allocs\n";
  for (const std::string& name : names_) {
    const auto library = sides_.find(name + "/library");
    const auto baseline = sides_.find(name + "/baseline");
    // A side gets its entry with its first non-aggregate run, even a failed one. So a row is left
    // out if a side never ran, but printed with zeros if all its runs failed.
    if (library == sides_.end() || baseline == sides_.end()) {
      continue;
    }
    const std::vector<double> ratios = PairedRatios(library->second.nanoseconds, baseline->second.nanoseconds);
    const double ratioNoise = RelativeInterquartileRange(ratios);
    double libraryValue = Median(Values(library->second.nanoseconds));
    double baselineValue = Median(Values(baseline->second.nanoseconds));
    double ratio = Median(ratios);
    // Compares the worst cases across all passes, not pair by pair: library 900 and 400 against
    // baseline 300 and 600 gives 900 / 600 = 1.5, where the paired ratios 3 and 0.67 have the
    // median 1.83.
    if (library->second.byWorst || baseline->second.byWorst) {
      libraryValue = Largest(Values(library->second.nanoseconds));
      baselineValue = Largest(Values(baseline->second.nanoseconds));
      ratio = baselineValue > 0 ? libraryValue / baselineValue : 0;
    }
    std::snprintf(line, sizeof line, "%-26s %12.2f %12.2f %6.3f %6.1f%%%s\n", name.c_str(), libraryValue, baselineValue,
                  ratio, 100 * ratioNoise, ratioNoise > kNoisyRatio ? " noisy" : "");
    table += line;
    AddLatencyLines(name, latencies);
    // Without ratios both iterators are end(), hence the empty() checks before they are
    // dereferenced.
    const auto [lowest, highest] = std::minmax_element(ratios.begin(), ratios.end());
    std::snprintf(line, sizeof line, "%-26s %8.1f%% %8.1f%% %6.3f %6.3f %8.3f %8.3f\n", name.c_str(),
                  100 * RelativeInterquartileRange(Values(library->second.nanoseconds)),
                  100 * RelativeInterquartileRange(Values(baseline->second.nanoseconds)), ratios.empty() ? 0 : *lowest,
                  ratios.empty() ? 0 : *highest, Median(Values(library->second.allocations)),
                  Median(Values(baseline->second.allocations)));
    noise += line;
  }
  std::cerr << noise << latencies << '\n' << std::flush;
  table_ << table << std::flush;
}

void TableReporter::AddLatencyLines(const std::string& name, std::string& out) const {
  for (const char* side : {"/library", "/baseline"}) {
    const auto found = sides_.find(name + side);
    if (found == sides_.end() || found->second.latencies.empty()) {
      continue;
    }
    const auto& latencies = found->second.latencies;
    // A counter the side did not report yields an empty vector, which Median and Largest turn into
    // 0.
    const auto values = [&](const char* counter) {
      const auto byRepetition = latencies.find(counter);
      return byRepetition != latencies.end() ? Values(byRepetition->second) : std::vector<double>();
    };
    std::vector<double> maxima = values("max_ns");
    for (const double worst : values("worst_ns")) {
      maxima.push_back(worst);
    }
    char line[160];
    std::snprintf(line, sizeof line, "%-26s %-9s p50 %12.0f p99 %12.0f max %12.0f\n", name.c_str(), side + 1,
                  Median(values("p50_ns")), Median(values("p99_ns")), Largest(maxima));
    out += line;
  }
}

}  // namespace lumo_bench
