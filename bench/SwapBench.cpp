// SetListener under load.
//   relay_swapping_<N>t   the library's text relay from N threads while another
//                         thread calls SetListener every 100 us, against the same
//                         relay with no swapper: what swapping costs the relays.
//   setlistener_p99_<N>t  the latency of SetListener while N threads relay back to
//                         back, against a std::mutex-guarded swap (MutexRelay)
//                         under the same load. Each side reports the p50, p99 and
//                         maximum of its calls in ns; the table shows the p99.
//   setlistener_max_preempted
//                         the slowest SetListener of a run while kPreemptedThreads
//                         threads, all pinned to one core, relay back to back and
//                         the setter runs pinned to another: nearly every relay
//                         thread sits preempted at any moment, possibly inside the
//                         guard or the allocator. Against MutexRelay under the same
//                         threads. Each side reports p50_ns, p99_ns and worst_ns
//                         (its slowest call); the table shows the slowest of all
//                         passes. A process allowed only one core runs the setter
//                         on that core too, where the figures show mostly the
//                         scheduler. A run lasts at most about kPreemptedBudget
//                         plus one stalled call, which can last as long as the
//                         relay core takes to run each of its threads once.
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "bench/Baselines.h"
#include "bench/Comparison.h"
#include "bench/JoinResults.h"
#include "bench/NullHost.h"
#include "manager/RtcManager.h"

namespace lumo_bench {
namespace {

using Engine = OrvoRTCSdk::OrvoEngineEventListener;
using Host = std::shared_ptr<tessaro::lumo::RtcMediaEventListener>;
using SetFunction = std::function<void(const Host&)>;

constexpr auto kSwapPeriod = std::chrono::microseconds(100);
constexpr int kSwapsPerRun = 2000;

// Two host listeners to swap between, and the relays that deliver to them.
struct Swapping {
  Swapping() {
    relays.SetListener(first);
    measured.SetListener(first);
    mutexGuarded.SetListener(first);
    preempted.SetListener(first);
    preemptedMutexGuarded.SetListener(first);
  }

  Host first = std::make_shared<NullHost>();
  Host second = std::make_shared<NullHost>();
  tessaro::lumo::RtcManager relays;     // relay_swapping rows
  tessaro::lumo::RtcManager measured;   // setlistener_p99 rows, library side
  MutexRelay mutexGuarded;              // setlistener_p99 rows, baseline side
  tessaro::lumo::RtcManager preempted;  // setlistener_max_preempted, library side
  MutexRelay preemptedMutexGuarded;     // setlistener_max_preempted, baseline side
};

Swapping& TheSwapping() {
  static Swapping swapping;
  return swapping;
}

// Sets the two listeners in turn, one every kSwapPeriod, on a thread of its own
// until destroyed.
class Swapper {
 public:
  explicit Swapper(SetFunction set) : thread_([this, set = std::move(set)] { Run(set); }) {}
  Swapper(const Swapper&) = delete;
  Swapper& operator=(const Swapper&) = delete;
  ~Swapper() {
    stop_.store(true);
    thread_.join();
  }

 private:
  void Run(const SetFunction& set) {
    auto next = std::chrono::steady_clock::now();
    for (bool useFirst = false; !stop_.load(std::memory_order_relaxed); useFirst = !useFirst) {
      set(useFirst ? TheSwapping().first : TheSwapping().second);
      next += kSwapPeriod;
      std::this_thread::sleep_until(next);
    }
  }

  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void SwappingLibrary(benchmark::State& state) {
  std::optional<Swapper> swapper;
  if (state.thread_index() == 0) {
    swapper.emplace([](const Host& host) { TheSwapping().relays.SetListener(host); });
  }
  FireJoinResults(state, TheSwapping().relays);
}

void SwappingBaseline(benchmark::State& state) { FireJoinResults(state, TheSwapping().relays); }

// `count` threads that relay through `relay` back to back until destroyed; all
// are running when the constructor returns.
class RelayLoad {
 public:
  RelayLoad(Engine& relay, int count) {
    for (int i = 0; i < count; ++i) {
      threads_.emplace_back([this, engine = Opaque(&relay)] {
        started_.fetch_add(1);
        while (!stop_.load(std::memory_order_relaxed)) {
          engine->OnJoinChannelResult(0, kChannel, 1);
        }
      });
    }
    while (started_.load() < count) {
      std::this_thread::yield();
    }
  }
  RelayLoad(const RelayLoad&) = delete;
  RelayLoad& operator=(const RelayLoad&) = delete;
  ~RelayLoad() {
    stop_.store(true);
    for (std::thread& thread : threads_) {
      thread.join();
    }
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> started_{0};
  std::vector<std::thread> threads_;
};

double Percentile(const std::vector<double>& sorted, double fraction) {
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
  return sorted[at];
}

// Sets the other of the two listeners through `set`, notes how long that took in
// `nanoseconds`, and sleeps until `next` moved on by kSwapPeriod.
void SwapOnce(const SetFunction& set, bool& useFirst, std::chrono::steady_clock::time_point& next,
              std::vector<double>& nanoseconds) {
  useFirst = !useFirst;
  const Host& host = useFirst ? TheSwapping().first : TheSwapping().second;
  const auto start = std::chrono::steady_clock::now();
  set(host);
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  nanoseconds.push_back(took.count());
  next += kSwapPeriod;
  std::this_thread::sleep_until(next);
}

// Times every `set` while `relayThreads` threads relay through `relay`; one swap
// per iteration, one every kSwapPeriod.
void MeasureSwaps(benchmark::State& state, Engine& relay, int relayThreads, const SetFunction& set) {
  std::vector<double> nanoseconds;
  nanoseconds.reserve(static_cast<std::size_t>(state.max_iterations));
  {
    const RelayLoad load(relay, relayThreads);
    bool useFirst = false;
    auto next = std::chrono::steady_clock::now();
    for (auto _ : state) {
      SwapOnce(set, useFirst, next, nanoseconds);
    }
  }
  std::sort(nanoseconds.begin(), nanoseconds.end());
  state.counters["p50_ns"] = Percentile(nanoseconds, 0.50);
  state.counters["p99_ns"] = Percentile(nanoseconds, 0.99);
  state.counters["max_ns"] = nanoseconds.back();
}

// The preempted row: its relay threads, the swaps of one run, and a bound on a
// run's time in case SetListener stalls (the swap under way still completes).
constexpr int kPreemptedThreads = 2000;
constexpr std::size_t kPreemptedSwaps = 1000;
constexpr auto kPreemptedBudget = std::chrono::seconds(1);
constexpr std::size_t kRelayStackBytes = std::size_t{256} * 1024;

// The cores of the preempted row, among those this process may run on: the first
// for the setter, the last for every relay thread; the same one when there is
// only one.
struct PreemptionCores {
  int setter = 0;
  int relays = 0;
};

PreemptionCores ThePreemptionCores() {
  static const PreemptionCores cores = [] {
    PreemptionCores chosen;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
      return chosen;
    }
    bool first = true;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &allowed)) {
        if (first) {
          chosen.setter = cpu;
          first = false;
        }
        chosen.relays = cpu;
      }
    }
    return chosen;
  }();
  return cores;
}

cpu_set_t OnlyCore(int core) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(core, &set);
  return set;
}

// Pins the calling thread to one core for its lifetime, then restores the cores
// it had.
class PinnedToCore {
 public:
  explicit PinnedToCore(int core) {
    restore_ = pthread_getaffinity_np(pthread_self(), sizeof saved_, &saved_) == 0;
    const cpu_set_t only = OnlyCore(core);
    pthread_setaffinity_np(pthread_self(), sizeof only, &only);
  }
  PinnedToCore(const PinnedToCore&) = delete;
  PinnedToCore& operator=(const PinnedToCore&) = delete;
  ~PinnedToCore() {
    if (restore_) {
      pthread_setaffinity_np(pthread_self(), sizeof saved_, &saved_);
    }
  }

 private:
  cpu_set_t saved_;
  bool restore_ = false;
};

// Up to `count` threads pinned together to one core, started once and kept until
// destroyed. Between Fire() and Park() every one relays through the target back
// to back; otherwise they wait without running, so that they cost the other rows
// nothing and both sides of the row run under the very same threads.
class PinnedRelayThreads {
 public:
  PinnedRelayThreads(int count, int core) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kRelayStackBytes);
    const cpu_set_t only = OnlyCore(core);
    pthread_attr_setaffinity_np(&attributes, sizeof only, &only);
    threads_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      pthread_t thread;
      if (pthread_create(&thread, &attributes, &PinnedRelayThreads::Run, this) != 0) {
        break;  // as many as the system gives
      }
      threads_.push_back(thread);
    }
    pthread_attr_destroy(&attributes);
    WaitUntilAllParked();
  }
  PinnedRelayThreads(const PinnedRelayThreads&) = delete;
  PinnedRelayThreads& operator=(const PinnedRelayThreads&) = delete;
  ~PinnedRelayThreads() {
    phase_.store(kStopping, std::memory_order_release);
    phase_.notify_all();
    for (const pthread_t thread : threads_) {
      pthread_join(thread, nullptr);
    }
  }

  int count() const { return static_cast<int>(threads_.size()); }

  void Fire(Engine& target) {
    target_.store(Opaque(&target), std::memory_order_relaxed);
    phase_.store(kFiring, std::memory_order_release);
    phase_.notify_all();
  }

  // Returns once every thread waits again: a thread preempted inside an event
  // finishes it first.
  void Park() {
    phase_.store(kParked, std::memory_order_release);
    WaitUntilAllParked();
  }

 private:
  enum Phase : int { kParked, kFiring, kStopping };

  static void* Run(void* self) {
    static_cast<PinnedRelayThreads*>(self)->Loop();
    return nullptr;
  }

  void Loop() {
    for (;;) {
      const int phase = phase_.load(std::memory_order_acquire);
      if (phase == kFiring) {
        target_.load(std::memory_order_relaxed)->OnJoinChannelResult(0, kChannel, 1);
      } else if (phase == kParked) {
        parked_.fetch_add(1);
        phase_.wait(kParked);
        parked_.fetch_sub(1);
      } else {
        return;
      }
    }
  }

  void WaitUntilAllParked() {
    while (parked_.load() < count()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // Read by every event; written only between runs.
  std::atomic<int> phase_{kParked};
  std::atomic<Engine*> target_{nullptr};
  char separation_[64];
  std::atomic<int> parked_{0};
  std::vector<pthread_t> threads_;
};

PinnedRelayThreads& ThePinnedRelayThreads() {
  static PinnedRelayThreads threads(kPreemptedThreads, ThePreemptionCores().relays);
  return threads;
}

// Times up to kPreemptedSwaps calls of `set`, one every kSwapPeriod, from the
// setter's core while the pinned threads relay through `relay`; one iteration.
void MeasurePreemptedSwaps(benchmark::State& state, Engine& relay, const SetFunction& set) {
  PinnedRelayThreads& threads = ThePinnedRelayThreads();
  if (threads.count() == 0) {
    state.SkipWithError("no relay thread could be started");
    return;
  }
  std::vector<double> nanoseconds;
  nanoseconds.reserve(kPreemptedSwaps);
  {
    const PinnedToCore pinned(ThePreemptionCores().setter);
    threads.Fire(relay);
    for (auto _ : state) {
      const auto deadline = std::chrono::steady_clock::now() + kPreemptedBudget;
      bool useFirst = false;
      auto next = std::chrono::steady_clock::now();
      while (nanoseconds.size() < kPreemptedSwaps && std::chrono::steady_clock::now() < deadline) {
        SwapOnce(set, useFirst, next, nanoseconds);
      }
    }
    threads.Park();
  }
  std::sort(nanoseconds.begin(), nanoseconds.end());
  state.counters["p50_ns"] = Percentile(nanoseconds, 0.50);
  state.counters["p99_ns"] = Percentile(nanoseconds, 0.99);
  state.counters["worst_ns"] = nanoseconds.back();
  state.counters["swaps"] = static_cast<double>(nanoseconds.size());
  state.counters["relay_threads"] = threads.count();
}

void PreemptedLibrary(benchmark::State& state) {
  Swapping& swapping = TheSwapping();
  MeasurePreemptedSwaps(state, swapping.preempted, [&](const Host& host) { swapping.preempted.SetListener(host); });
}

void PreemptedBaseline(benchmark::State& state) {
  Swapping& swapping = TheSwapping();
  MeasurePreemptedSwaps(state, swapping.preemptedMutexGuarded,
                        [&](const Host& host) { swapping.preemptedMutexGuarded.SetListener(host); });
}

template <int kRelayThreads>
void SetListenerLibrary(benchmark::State& state) {
  Swapping& swapping = TheSwapping();
  MeasureSwaps(state, swapping.measured, kRelayThreads, [&](const Host& host) { swapping.measured.SetListener(host); });
}

template <int kRelayThreads>
void SetListenerBaseline(benchmark::State& state) {
  Swapping& swapping = TheSwapping();
  MeasureSwaps(state, swapping.mutexGuarded, kRelayThreads,
               [&](const Host& host) { swapping.mutexGuarded.SetListener(host); });
}

}  // namespace

std::vector<Comparison> SwapComparisons() {
  return {
      {"relay_swapping_8t", SwappingLibrary, SwappingBaseline, 8},
      {"relay_swapping_64t", SwappingLibrary, SwappingBaseline, 64},
      {"setlistener_p99_8t", SetListenerLibrary<8>, SetListenerBaseline<8>, 1, kSwapsPerRun},
      {"setlistener_p99_64t", SetListenerLibrary<64>, SetListenerBaseline<64>, 1, kSwapsPerRun},
      {"setlistener_p99_256t", SetListenerLibrary<256>, SetListenerBaseline<256>, 1, kSwapsPerRun},
      {"setlistener_max_preempted", PreemptedLibrary, PreemptedBaseline, 1, 1},
  };
}

}  // namespace lumo_bench
