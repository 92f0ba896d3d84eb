// SetListener under load.
//   relay_swapping_<N>t   the library's text relay from N threads while another
//                         thread calls SetListener every 100 us, against the same
//                         relay with no swapper: what swapping costs the relays.
//   setlistener_p99_<N>t  the latency of SetListener while N threads relay back to
//                         back, against a std::mutex-guarded swap (MutexRelay)
//                         under the same load. Each side reports the p50, p99 and
//                         maximum of its calls in ns; the table shows the p99.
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
  }

  Host first = std::make_shared<NullHost>();
  Host second = std::make_shared<NullHost>();
  tessaro::lumo::RtcManager relays;    // relay_swapping rows
  tessaro::lumo::RtcManager measured;  // setlistener rows, library side
  MutexRelay mutexGuarded;             // setlistener rows, baseline side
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
      useFirst = !useFirst;
      const Host& host = useFirst ? TheSwapping().first : TheSwapping().second;
      const auto start = std::chrono::steady_clock::now();
      set(host);
      const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
      nanoseconds.push_back(took.count());
      next += kSwapPeriod;
      std::this_thread::sleep_until(next);
    }
  }
  std::sort(nanoseconds.begin(), nanoseconds.end());
  state.counters["p50_ns"] = Percentile(nanoseconds, 0.50);
  state.counters["p99_ns"] = Percentile(nanoseconds, 0.99);
  state.counters["max_ns"] = nanoseconds.back();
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
  };
}

}  // namespace lumo_bench
