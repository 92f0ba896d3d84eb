/*
 * Runs registered benchmarks and reports their times, behind the interface of Google Benchmark.
 * RunSpecifiedBenchmarks picks benchmarks by the filter, and Measure repeats each with growing
 * iteration counts until a run has used enough CPU time; only that last run reaches the reporter.
 * Within a run, the threads meet at ThreadRun's barrier before and after their timed loops and add
 * their figures to one shared Run under its mutex. Initialize has to come before
 * RunSpecifiedBenchmarks for the flags to take effect, and Shutdown destroys the registered
 * benchmarks.
 */
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <regex>
#include <thread>

#include "benchmark/benchmark.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <time.h>
#endif

namespace benchmark {
namespace {

// Caps the counts that Measure works out itself; a benchmark's own fixed count is not held to it.
constexpr std::int64_t kMaxIterations = 1000000000;

// Compared with the CPU time summed over a run's threads: eight busy threads reach 0.5 s after
// about 0.06 s each.
double minTimeSeconds = 0.5;
std::string filter = ".";

// A static inside the function is built on first use, so benchmarks can be registered during
// static initialization in any order.
std::vector<std::unique_ptr<internal::Benchmark>>& Registered() {
  static std::vector<std::unique_ptr<internal::Benchmark>> benchmarks;
  return benchmarks;
}

// The calling thread's CPU time in seconds.
double ThreadCpuSeconds() {
#if defined(_WIN32)
  FILETIME creation;
  FILETIME exit;
  FILETIME kernel;
  FILETIME user;
  if (GetThreadTimes(GetCurrentThread(), &creation, &exit, &kernel, &user) == 0) {
    return 0;
  }
  const auto ticks = [](const FILETIME& time) {
    // The cast has to come before the shift: a 32-bit value can't be shifted by 32.
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  return static_cast<double>(ticks(kernel) + ticks(user)) * 1e-7;  // 100 ns ticks
#else
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
#endif
}

double RealSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Multiplier(TimeUnit unit) {
  switch (unit) {
    case kSecond:
      return 1;
    case kMillisecond:
      return 1e3;
    case kMicrosecond:
      return 1e6;
    case kNanosecond:
      break;
  }
  return 1e9;
}

}  // namespace

namespace internal {

// What the threads of one run share: the barrier at the loop's start and end,
// and the sums of their figures. The barrier is a mutex and a condition
// variable: libstdc++ 12's std::barrier waited forever here under wine.
class ThreadRun {
 public:
  explicit ThreadRun(int threads) : expected_(threads) {}

  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    const long phase = phase_;
    if (++arrived_ == expected_) {
      NextPhase();
      return;
    }
    // Waits for the phase to change rather than for a count, because arrived_ is reset on release
    // and may already be counting arrivals at the next barrier. The comparison also absorbs
    // spurious wakeups.
    phaseDone_.wait(lock, [&] { return phase_ != phase; });
  }

  // A thread that never starts its loop leaves the barrier to the others.
  void Leave() {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The leaver may be the one the others wait for: with four threads and three waiting,
    // expected_ drops to 3, equals arrived_, and they are released here. With nobody waiting there
    // is no phase to end.
    if (--expected_ == arrived_ && arrived_ > 0) {
      NextPhase();
    }
  }

  void AddLoop(std::int64_t iterations, double cpuSeconds, double realSeconds) {
    const std::lock_guard<std::mutex> lock(mutex_);
    run_.iterations += iterations;
    run_.cpu_accumulated_time += cpuSeconds;
    run_.real_accumulated_time += realSeconds;
  }

  void AddEnd(const UserCounters& counters, const std::string& error) {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [name, counter] : counters) {
      Counter& sum = run_.counters[name];
      sum.value += counter.value;
      sum.flags = counter.flags;
    }
    // The first error to arrive is kept; later ones are ignored.
    if (!error.empty() && !run_.error_occurred) {
      run_.error_occurred = true;
      run_.error_message = error;
    }
  }

  // The run of `threads` threads of `benchmark`, `iterations` each.
  static BenchmarkReporter::Run Execute(const Benchmark& benchmark, std::int64_t iterations);

 private:
  // Called with mutex_ held once every expected thread has arrived.
  void NextPhase() {
    arrived_ = 0;
    ++phase_;
    phaseDone_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable phaseDone_;
  int expected_;
  int arrived_ = 0;
  long phase_ = 0;
  BenchmarkReporter::Run run_;
};

BenchmarkReporter::Run ThreadRun::Execute(const Benchmark& benchmark, std::int64_t iterations) {
  ThreadRun shared(benchmark.threads());
  const auto body = [&](int index) {
    State state(iterations, index, benchmark.threads(), &shared);
    benchmark.function()(state);
    if (!state.started_) {
      shared.Leave();
    }
    shared.AddEnd(state.counters, state.error_);
  };
  std::vector<std::thread> others;
  for (int index = 1; index < benchmark.threads(); ++index) {
    others.emplace_back(body, index);
  }
  body(0);
  // The threads use `shared` and `body` by reference or copy of references, so they must end
  // before run_ is read without the lock and before this function returns.
  for (std::thread& other : others) {
    other.join();
  }
  BenchmarkReporter::Run run = std::move(shared.run_);
  run.run_name.function_name = benchmark.name();
  run.threads = benchmark.threads();
  // Real time becomes the mean per thread, while CPU time and iterations stay sums. With 8 threads
  // of 1000 iterations and 1 ms each, that is 1 ms real, 8 ms CPU and 8000 iterations;
  // GetAdjustedRealTime multiplies by the threads again, so both adjusted times come to 1000 ns.
  run.real_accumulated_time /= benchmark.threads();
  for (auto& [name, counter] : run.counters) {
    if ((counter.flags & Counter::kAvgIterations) != 0 && run.iterations > 0) {
      counter.value /= static_cast<double>(run.iterations);
    }
  }
  return run;
}

}  // namespace internal

State::State(std::int64_t iterations, int threadIndex, int threads, internal::ThreadRun* run)
    : max_iterations(iterations), threadIndex_(threadIndex), threads_(threads), run_(run) {}

namespace {
// The clocks of a thread's loop, read at its start.
thread_local double loopCpuStart = 0;
thread_local double loopRealStart = 0;
}  // namespace

State::Iterator State::begin() {
  started_ = true;
  // The clocks are read after the barrier, so waiting for other threads to start is not timed.
  run_->Wait();
  loopRealStart = RealSeconds();
  loopCpuStart = ThreadCpuSeconds();
  return {this, skipped_ ? 0 : max_iterations};
}

void State::FinishKeepRunning() {
  // Both clocks are read before the barrier, so a fast thread's wait for slower ones is not timed.
  const double cpu = ThreadCpuSeconds() - loopCpuStart;
  const double real = RealSeconds() - loopRealStart;
  run_->AddLoop(skipped_ ? 0 : max_iterations, cpu, real);
  run_->Wait();
}

// Before the loop, this makes begin() hand out zero iterations. After it, the error still counts,
// since Execute reads error_ only once the benchmark function has returned.
void State::SkipWithError(const char* message) {
  skipped_ = true;
  error_ = message;
}

double BenchmarkReporter::Run::GetAdjustedRealTime() const {
  return iterations > 0 ? real_accumulated_time * Multiplier(time_unit) * threads / static_cast<double>(iterations) : 0;
}

double BenchmarkReporter::Run::GetAdjustedCPUTime() const {
  return iterations > 0 ? cpu_accumulated_time * Multiplier(time_unit) / static_cast<double>(iterations) : 0;
}

internal::Benchmark* RegisterBenchmark(const char* name, internal::Function function) {
  Registered().push_back(std::make_unique<internal::Benchmark>(name, function));
  return Registered().back().get();
}

namespace {

class DisplayReporter final : public BenchmarkReporter {
 public:
  bool ReportContext(const Context& /*context*/) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      char line[200];
      if (run.error_occurred) {
        std::snprintf(line, sizeof line, "%-40s ERROR: %s\n", run.run_name.function_name.c_str(),
                      run.error_message.c_str());
      } else {
        std::snprintf(line, sizeof line, "%-40s %4d threads %12lld events %10.2f ns cpu %10.2f ns real\n",
                      run.run_name.function_name.c_str(), run.threads, static_cast<long long>(run.iterations),
                      run.GetAdjustedCPUTime(), run.GetAdjustedRealTime());
      }
      GetOutputStream() << line << std::flush;
    }
  }
};

// The next run's iteration count after a run of `iterations` took `seconds`.
std::int64_t NextIterations(std::int64_t iterations, double seconds) {
  // With the 0.5 s minimum, 1000 iterations in 0.1 s are significant (0.2 > 0.1) and give 0.5 *
  // 1.4 / 0.1 = 7, so 7000 next. At 0.02 s the time is too short to extrapolate from, and the
  // count grows tenfold.
  const bool significant = seconds / minTimeSeconds > 0.1;
  const double multiplier = significant ? minTimeSeconds * 1.4 / std::max(seconds, 1e-9) : 10.0;
  // At least one more iteration, or a single one times 1.4 would truncate back to 1 and repeat
  // without end.
  const double next = std::max(multiplier * static_cast<double>(iterations), static_cast<double>(iterations) + 1);
  return static_cast<std::int64_t>(std::min(next, static_cast<double>(kMaxIterations)));
}

BenchmarkReporter::Run Measure(const internal::Benchmark& benchmark) {
  std::int64_t iterations = benchmark.iterations() > 0 ? benchmark.iterations() : 1;
  for (;;) {
    BenchmarkReporter::Run run = internal::ThreadRun::Execute(benchmark, iterations);
    if (benchmark.iterations() > 0 || run.error_occurred || run.cpu_accumulated_time >= minTimeSeconds ||
        iterations >= kMaxIterations) {
      return run;
    }
    iterations = NextIterations(iterations, run.cpu_accumulated_time);
  }
}

// The value of `argument` if it is `--<name>=<value>`, else null.
const char* FlagValue(const char* argument, const char* name) {
  const std::size_t length = std::strlen(name);
  return std::strncmp(argument, "--", 2) == 0 && std::strncmp(argument + 2, name, length) == 0 &&
                 argument[2 + length] == '='
             ? argument + 3 + length
             : nullptr;
}

// Applies `argument` if it is a well-formed flag of this harness.
bool TakeFlag(const char* argument) {
  if (const char* value = FlagValue(argument, "benchmark_min_time")) {
    char* end = nullptr;
    const double seconds = std::strtod(value, &end);
    // Rejects a missing number, trailing text as in "0.5s", zero and negatives; the negated
    // comparison also catches NaN.
    if (end == value || *end != '\0' || !(seconds > 0)) {
      return false;
    }
    minTimeSeconds = seconds;
    return true;
  }
  if (const char* value = FlagValue(argument, "benchmark_filter")) {
    try {
      // Compiled only to test the pattern, so that RunSpecifiedBenchmarks can build it later
      // without a syntax error.
      const std::regex checked(value);
    } catch (const std::regex_error&) {
      return false;
    }
    filter = *value != '\0' ? value : ".";
    return true;
  }
  return false;
}

}  // namespace

BenchmarkReporter* CreateDefaultDisplayReporter() { return new DisplayReporter(); }

void Initialize(int* argc, char** argv) {
  // Moves the arguments not taken to the front, after the program name, where
  // ReportUnrecognizedArguments finds them. Malformed flags stay in too.
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    if (!TakeFlag(argv[i])) {
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
}

bool ReportUnrecognizedArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::cerr << argv[0] << ": unrecognized or malformed argument: " << argv[i] << '\n';
  }
  return argc > 1;
}

std::size_t RunSpecifiedBenchmarks(BenchmarkReporter* reporter) {
  const std::regex selected(filter);
  reporter->ReportContext({});
  std::size_t count = 0;
  for (const auto& benchmark : Registered()) {
    if (std::regex_search(benchmark->name(), selected)) {
      reporter->ReportRuns({Measure(*benchmark)});
      ++count;
    }
  }
  reporter->Finalize();
  return count;
}

// Pointers returned by RegisterBenchmark dangle after this.
void Shutdown() { Registered().clear(); }

}  // namespace benchmark
