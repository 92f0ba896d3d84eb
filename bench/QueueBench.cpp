// Queued delivery (events/QueuedListener.h):
//   queued_relay_<N>t      the engine thread's cost per small-text event, N threads
//                          firing join results through the manager into a
//                          QueuedListener, against CopyingQueueRelay, which copies
//                          the same event into the same kind of queue with no
//                          library. Every 64 events each thread drains the queue in
//                          its turn (a mutex orders the turns), the same on both
//                          sides, so the queue never fills; "dropped" would show
//                          events that found it full.
//   dispatch_latency_p99   from the engine thread's call to the start of the host's
//                          handler in a host thread waiting in Dispatch, against a
//                          condition-variable hand-off of the same copy; p50, p99
//                          and the maximum in ns, the table shows the p99.
//   queued_drain_<N>p      one host thread drains what N producer threads fire
//                          (kDrainEvents each), against the same queue fed with
//                          no library; "events_per_s" is what the host delivered.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/Comparison.h"
#include "bench/JoinResults.h"
#include "bench/NullHost.h"
#include "events/QueuedListener.h"
#include "manager/RtcManager.h"

namespace lumo_bench {
namespace {

using Engine = OrvoRTCSdk::OrvoEngineEventListener;
using Host = tessaro::lumo::RtcMediaEventListener;
using tessaro::lumo::QueuedListener;
using tessaro::lumo::internal::EventQueue;
using tessaro::lumo::internal::QueuedEvent;

constexpr QueuedListener::Capacity kCapacity{1 << 16, 1 << 26};
constexpr int kDrainEvery = 64;

bool DeliverEvent(Host& target, QueuedEvent& event) {
  event.deliver(target, event);
  return true;
}

// The baseline: the engine's join result copied into an EventQueue directly.
class CopyingQueueRelay final : public Engine {
 public:
  explicit CopyingQueueRelay(const std::shared_ptr<Host>& host) : queue_(kCapacity) {
    std::shared_ptr<Host> none;
    queue_.SwitchTarget(host, nullptr, none);
  }
  [[gnu::noinline]] void OnJoinChannelResult(int result, const char* channel, int elapsed) override {
    queue_.Push<&Host::OnJoinChannelResult>(EventQueue::kAnyGeneration, result,
                                            channel != nullptr ? std::string(channel) : std::string(), elapsed);
  }
  EventQueue::DispatchResult Dispatch(int max, std::chrono::milliseconds timeout) {
    return queue_.Dispatch(max, timeout, DeliverEvent);
  }

 private:
  EventQueue queue_;
};

// A manager whose listener is a QueuedListener, and the baseline, both before
// the same do-nothing host.
struct Queues {
  Queues() { manager.SetListener(queued); }

  std::shared_ptr<NullHost> host = std::make_shared<NullHost>();
  std::shared_ptr<QueuedListener> queued = std::make_shared<QueuedListener>(host, kCapacity);
  tessaro::lumo::RtcManager manager;
  CopyingQueueRelay copying{host};
};

Queues& TheQueues() {
  static Queues queues;
  return queues;
}

template <typename Side>
[[gnu::noinline]] void FireAndDrain(benchmark::State& state, Engine& listener, Side& side) {
  static std::mutex turn;  // one per side
  Engine* engine = Opaque(&listener);
  const std::uint64_t before = AllocationsOnThisThread();
  std::uint64_t dropped = 0;
  int untilDrain = kDrainEvery;
  for (auto _ : state) {
    engine->OnJoinChannelResult(0, kChannel, 1);
    if (--untilDrain == 0) {
      untilDrain = kDrainEvery;
      const std::lock_guard<std::mutex> lock(turn);
      dropped += side.Dispatch(1 << 16, std::chrono::milliseconds(0)).dropped;
    }
  }
  ReportAllocations(state, before);
  state.counters["dropped"] = benchmark::Counter(static_cast<double>(dropped), benchmark::Counter::kAvgIterations);
}

void QueuedRelayLibrary(benchmark::State& state) { FireAndDrain(state, TheQueues().manager, *TheQueues().queued); }
void QueuedRelayBaseline(benchmark::State& state) { FireAndDrain(state, TheQueues().copying, TheQueues().copying); }

// ---- Latency from the engine's call to the handler's start ----

using Clock = std::chrono::steady_clock;

// Notes when its handler starts, and lets the engine side go on.
class TimedHost final : public tessaro::lumo::RtcMediaEventListenerBase {
 public:
  void OnJoinChannelResult(int, const std::string&, int) override {
    started = Clock::now();
    done.store(true, std::memory_order_release);
  }
  Clock::time_point started;
  std::atomic<bool> done{false};
};

constexpr int kLatencySamples = 2000;

double Percentile(const std::vector<double>& sorted, double fraction) {
  return sorted[static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1))];
}

// Fires one event per sample through `fire` and waits until `host` has handled it.
template <typename Fire>
void MeasureLatency(benchmark::State& state, TimedHost& host, Fire&& fire) {
  std::vector<double> nanoseconds;
  nanoseconds.reserve(kLatencySamples);
  for (auto _ : state) {
    for (int k = 0; k < kLatencySamples; ++k) {
      host.done.store(false, std::memory_order_relaxed);
      const Clock::time_point start = Clock::now();
      fire();
      while (!host.done.load(std::memory_order_acquire)) {
        std::this_thread::yield();
      }
      nanoseconds.push_back(std::chrono::duration<double, std::nano>(host.started - start).count());
    }
  }
  std::sort(nanoseconds.begin(), nanoseconds.end());
  state.counters["p50_ns"] = Percentile(nanoseconds, 0.50);
  state.counters["p99_ns"] = Percentile(nanoseconds, 0.99);
  state.counters["max_ns"] = nanoseconds.back();
}

void LatencyLibrary(benchmark::State& state) {
  auto host = std::make_shared<TimedHost>();
  auto queued = std::make_shared<QueuedListener>(host);
  tessaro::lumo::RtcManager manager;
  manager.SetListener(queued);
  std::atomic<bool> stop{false};
  std::thread hostThread([&] {
    while (!stop.load()) {
      queued->Dispatch(1, std::chrono::milliseconds(20));
    }
  });
  Engine* engine = Opaque<Engine>(&manager);
  MeasureLatency(state, *host, [&] { engine->OnJoinChannelResult(0, kChannel, 1); });
  stop.store(true);
  hostThread.join();
}

// A hand-off of the same copy under a mutex, with a condition variable.
struct HandOff {
  std::mutex mutex;
  std::condition_variable ready;
  bool full = false;
  bool stop = false;
  int result = 0, elapsed = 0;
  std::string channel;
};

void LatencyBaseline(benchmark::State& state) {
  TimedHost host;
  HandOff handOff;
  std::thread hostThread([&] {
    std::unique_lock<std::mutex> lock(handOff.mutex);
    for (;;) {
      handOff.ready.wait(lock, [&] { return handOff.full || handOff.stop; });
      if (!handOff.full) {
        return;
      }
      handOff.full = false;
      const std::string channel = std::move(handOff.channel);
      lock.unlock();
      Opaque<Host>(&host)->OnJoinChannelResult(handOff.result, channel, handOff.elapsed);
      lock.lock();
    }
  });
  MeasureLatency(state, host, [&] {
    {
      const std::lock_guard<std::mutex> lock(handOff.mutex);
      handOff.result = 0;
      handOff.channel = kChannel;
      handOff.elapsed = 1;
      handOff.full = true;
    }
    handOff.ready.notify_one();
  });
  {
    const std::lock_guard<std::mutex> lock(handOff.mutex);
    handOff.stop = true;
  }
  handOff.ready.notify_one();
  hostThread.join();
}

// ---- One host thread draining many producers ----

constexpr int kDrainEvents = 20000;

template <int kProducers, typename Side>
void Drain(benchmark::State& state, Engine& engine, Side& side) {
  std::uint64_t delivered = 0, total = 0;
  double seconds = 0;
  for (auto _ : state) {
    while (side.Dispatch(1 << 16, std::chrono::milliseconds(0)).delivered > 0) {
      // what earlier rows left queued
    }
    const auto start = Clock::now();
    std::vector<std::thread> producers;
    producers.reserve(kProducers);
    for (int p = 0; p < kProducers; ++p) {
      producers.emplace_back([&] {
        for (int k = 0; k < kDrainEvents; ++k) {
          engine.OnJoinChannelResult(0, kChannel, 1);
        }
      });
    }
    std::uint64_t accounted = 0;
    while (accounted < static_cast<std::uint64_t>(kProducers) * kDrainEvents) {
      const auto result = side.Dispatch(1 << 16, std::chrono::milliseconds(0));
      delivered += static_cast<std::uint64_t>(result.delivered);
      accounted += static_cast<std::uint64_t>(result.delivered) + result.dropped + result.discarded;
    }
    for (std::thread& producer : producers) {
      producer.join();
    }
    total += accounted;
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  state.counters["events_per_s"] = static_cast<double>(delivered) / seconds;
  state.counters["delivered_share"] = static_cast<double>(delivered) / static_cast<double>(total);
}

template <int kProducers>
void DrainLibrary(benchmark::State& state) {
  Drain<kProducers>(state, TheQueues().manager, *TheQueues().queued);
}
template <int kProducers>
void DrainBaseline(benchmark::State& state) {
  Drain<kProducers>(state, TheQueues().copying, TheQueues().copying);
}

}  // namespace

std::vector<Comparison> QueueComparisons() {
  std::vector<Comparison> rows;
  for (const int threads : {1, 8, 64}) {
    rows.push_back({Name("queued_relay", threads), QueuedRelayLibrary, QueuedRelayBaseline, threads});
  }
  rows.push_back({"dispatch_latency_p99", LatencyLibrary, LatencyBaseline, 1, 1});
  rows.push_back({"queued_drain_8p", DrainLibrary<8>, DrainBaseline<8>, 1, 3});
  rows.push_back({"queued_drain_64p", DrainLibrary<64>, DrainBaseline<64>, 1, 3});
  return rows;
}

}  // namespace lumo_bench
