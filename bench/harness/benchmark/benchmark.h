// The part of Google Benchmark's interface that the relay rows use, for builds
// that have no Google Benchmark (Debian ships none for mingw-w64). The rows'
// sources and the table reporter build against it unchanged.
//
// A benchmark runs as Google Benchmark runs it: a function taking a State, on
// `Threads(n)` threads at once; every thread's loop starts and ends at one
// barrier; the iteration count grows until a run's CPU time reaches
// --benchmark_min_time (or `Iterations(n)` fixes it), and that run is reported.
// Benchmarks run one after another in registration order.
//
// Unlike Google Benchmark, a run's `iterations` counts the events of all its
// threads, so GetAdjustedCPUTime() is the CPU time per event per thread, and a
// kAvgIterations counter is per event of all threads. CPU time is each thread's
// own (GetThreadTimes on Windows, CLOCK_THREAD_CPUTIME_ID elsewhere). Under
// wine it advances in steps of 10 ms, so there a run needs a tenth of a second
// or more to be read to a few percent.
//
// Flags: --benchmark_min_time=<seconds> (default 0.5) and
// --benchmark_filter=<regex> (the benchmarks whose names it finds; default all).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace benchmark {

enum TimeUnit { kNanosecond, kMicrosecond, kMillisecond, kSecond };

class Counter {
 public:
  enum Flags { kDefaults = 0, kAvgIterations = 1 };

  Counter(double v = 0, Flags f = kDefaults) : value(v), flags(f) {}  // NOLINT(google-explicit-constructor)

  double value;
  Flags flags;
};

using UserCounters = std::map<std::string, Counter>;

namespace internal {
class ThreadRun;
}

class State {
 public:
  // The loop's iterator: counts down; at the end the thread stops its clocks and
  // waits at the barrier for the others.
  class Iterator {
   public:
    struct [[gnu::unused]] Value {};

    Iterator(State* state, std::int64_t left) : state_(state), left_(left) {}
    Value operator*() const { return {}; }
    Iterator& operator++() {
      --left_;
      return *this;
    }
    bool operator!=(const Iterator& /*end*/) {
      if (left_ != 0) [[likely]] {
        return true;
      }
      state_->FinishKeepRunning();
      return false;
    }

   private:
    State* state_;
    std::int64_t left_;
  };

  // Waits at the barrier for every thread, then starts this thread's clocks.
  Iterator begin();
  Iterator end() { return {this, 0}; }

  int thread_index() const { return threadIndex_; }
  int threads() const { return threads_; }
  std::int64_t max_iterations;

  // Marks the run failed; a thread that calls it before its loop skips the loop.
  void SkipWithError(const char* message);

  UserCounters counters;

 private:
  friend class internal::ThreadRun;
  State(std::int64_t iterations, int threadIndex, int threads, internal::ThreadRun* run);
  void FinishKeepRunning();

  int threadIndex_;
  int threads_;
  internal::ThreadRun* run_;
  bool started_ = false;
  bool skipped_ = false;
  std::string error_;
};

// Keeps `value` from being optimised away or seen through.
template <typename T>
inline void DoNotOptimize(T& value) {
  asm volatile("" : "+r,m"(value) : : "memory");
}

template <typename T>
inline void DoNotOptimize(const T& value) {
  asm volatile("" : : "r,m"(value) : "memory");
}

namespace internal {

using Function = void (*)(State&);

class Benchmark {
 public:
  Benchmark(std::string name, Function body) : name_(std::move(name)), function_(body) {}

  Benchmark* Threads(int threads) {
    threads_ = threads;
    return this;
  }
  Benchmark* Iterations(std::int64_t iterations) {
    iterations_ = iterations;
    return this;
  }

  const std::string& name() const { return name_; }
  Function function() const { return function_; }
  int threads() const { return threads_; }
  std::int64_t iterations() const { return iterations_; }

 private:
  std::string name_;
  Function function_;
  int threads_ = 1;
  std::int64_t iterations_ = 0;
};

}  // namespace internal

internal::Benchmark* RegisterBenchmark(const char* name, internal::Function function);

class BenchmarkReporter {
 public:
  struct Context {};

  struct Run {
    enum RunType { RT_Iteration, RT_Aggregate };
    struct Name {
      std::string function_name;
    };

    double GetAdjustedRealTime() const;
    double GetAdjustedCPUTime() const;

    Name run_name;
    RunType run_type = RT_Iteration;
    bool error_occurred = false;
    std::string error_message;
    int threads = 1;
    std::int64_t iterations = 0;       // events of all threads
    double real_accumulated_time = 0;  // seconds, from the loop's start to its end
    double cpu_accumulated_time = 0;   // seconds, summed over the threads
    TimeUnit time_unit = kNanosecond;
    UserCounters counters;
  };

  virtual ~BenchmarkReporter() = default;
  virtual bool ReportContext(const Context& context) = 0;
  virtual void ReportRuns(const std::vector<Run>& runs) = 0;
  virtual void Finalize() {}

  void SetOutputStream(std::ostream* out) { output_ = out; }
  std::ostream& GetOutputStream() const { return *output_; }

 private:
  std::ostream* output_ = nullptr;
};

// A line per run: name, threads, iterations, CPU and real time per event.
BenchmarkReporter* CreateDefaultDisplayReporter();

// Takes the flags above out of the arguments.
void Initialize(int* argc, char** argv);
// Reports any argument left after Initialize; true if there was one.
bool ReportUnrecognizedArguments(int argc, char** argv);
// Runs every registered benchmark that the filter selects, reporting each to `reporter`.
std::size_t RunSpecifiedBenchmarks(BenchmarkReporter* reporter);
void Shutdown();

}  // namespace benchmark
