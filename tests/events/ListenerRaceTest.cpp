// SetListener while engine threads deliver events: each event reaches at most one
// listener, one that the host had set, never one already destroyed, and none once
// the host has set no listener; and while a live listener is always set, every
// event reaches one, also when the host drops each replaced listener at once.
#include <atomic>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/events/RelayFixture.h"

namespace lumo_test {
namespace {

constexpr int kEngineThreads = 4;
constexpr int kMaxEventsPerThread = 20000;
constexpr int kListenerRounds = 200;

// What every listener heard and when each was destroyed, in one order.
class Ledger {
 public:
  struct Line {
    int listener;
    int thread;  // -1 marks the listener's destruction
    int event;
  };

  void Heard(int listener, int value) {
    const std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back({listener, value / kMaxEventsPerThread, value % kMaxEventsPerThread});
  }
  void Destroyed(int listener) {
    const std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back({listener, -1, 0});
  }
  std::vector<Line> Lines() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

class LedgerListener : public RecordingListener {
 public:
  LedgerListener(Ledger& ledger, int id) : ledger_(ledger), id_(id) {}
  ~LedgerListener() override { ledger_.Destroyed(id_); }
  void OnValueEvent(int value) override {
    ledger_.Heard(id_, value);
    heardAny.store(true);
  }

  std::atomic<bool> heardAny{false};

 private:
  Ledger& ledger_;
  int id_;
};

using ListenerRaceTest = RelayTest;

TEST_F(ListenerRaceTest, SetListenerWhileEventsFlowDeliversOnlyToListenersSetAndAlive) {
  Ledger ledger;
  std::atomic<bool> hostDone{false};
  std::atomic<int> threadsRunning{kEngineThreads};

  std::vector<std::thread> engineThreads;
  for (int t = 0; t < kEngineThreads; ++t) {
    engineThreads.emplace_back([&, t] {
      for (int k = 0; k < kMaxEventsPerThread && !hostDone.load(); ++k) {
        EngineCalls().OnValueEvent(t * kMaxEventsPerThread + k);
      }
      threadsRunning.fetch_sub(1);
    });
  }

  // Listener ids rise with the rounds. Every third round the host empties the
  // reference before dropping its listener; otherwise it drops it while it is set.
  for (int round = 1; round <= kListenerRounds; ++round) {
    auto listener = std::make_shared<LedgerListener>(ledger, round);
    manager->SetListener(listener);
    while (!listener->heardAny.load() && threadsRunning.load() > 0) {
      std::this_thread::yield();
    }
    if (round % 3 == 0) {
      manager->SetListener(nullptr);
    }
  }
  manager->SetListener(nullptr);
  hostDone.store(true);
  for (std::thread& thread : engineThreads) {
    thread.join();
  }

  const std::vector<Ledger::Line> lines = ledger.Lines();
  std::set<int> destroyed;
  std::set<std::pair<int, int>> delivered;
  std::vector<int> lastListenerOfThread(kEngineThreads, 0);
  for (const Ledger::Line& line : lines) {
    if (line.thread < 0) {
      destroyed.insert(line.listener);
      continue;
    }
    ASSERT_GE(line.listener, 1);
    ASSERT_LE(line.listener, kListenerRounds);
    EXPECT_FALSE(destroyed.count(line.listener)) << "listener " << line.listener << " heard after its destruction";
    EXPECT_TRUE(delivered.insert({line.thread, line.event}).second)
        << "event " << line.event << " of thread " << line.thread << " delivered twice";
    // Once a thread's event reached a later listener, no earlier one hears from it.
    EXPECT_GE(line.listener, lastListenerOfThread[line.thread]) << "a replaced listener heard a later event";
    lastListenerOfThread[line.thread] = line.listener;
  }
  EXPECT_EQ(destroyed.size(), static_cast<std::size_t>(kListenerRounds));

  // With no listener set, events from several threads reach nobody.
  std::vector<std::thread> lateThreads;
  for (int t = 0; t < kEngineThreads; ++t) {
    lateThreads.emplace_back([&, t] {
      for (int k = 0; k < 100; ++k) {
        EngineCalls().OnValueEvent(t * kMaxEventsPerThread + k);
      }
    });
  }
  for (std::thread& thread : lateThreads) {
    thread.join();
  }
  EXPECT_EQ(ledger.Lines().size(), lines.size());
}

// Counts, on the engine thread that delivers, the events it heard.
thread_local long heardOnThisThread = 0;

class CountingListener : public RecordingListener {
 public:
  void OnValueEvent(int /*value*/) override { ++heardOnThisThread; }
};

struct NeverLostCase {
  int engineThreads;
  int hostThreads;
  int eventsPerThread;
};

void PrintTo(const NeverLostCase& size, std::ostream* out) {
  *out << size.engineThreads << " engine threads, " << size.hostThreads << " host threads";
}

constexpr int kMaxSwapsPerHost = 10000;

class NeverLostTest : public RelayTest, public ::testing::WithParamInterface<NeverLostCase> {};

// Each host thread sets a new listener, then drops its previous one at once: the
// listener set last is always alive, held by the thread that set it. An event
// that races a swap must reach the old listener while it lives, or the new one.
// A host thread swaps while engines run, up to kMaxSwapsPerHost times (more than
// a native run makes): the run's length then has a bound that does not depend on
// how long the scheduler lets the host threads run before the engine threads.
TEST_P(NeverLostTest, EveryEventReachesAListenerWhileALiveOneIsAlwaysSet) {
  const NeverLostCase size = GetParam();
  std::vector<std::shared_ptr<CountingListener>> held(static_cast<std::size_t>(size.hostThreads));
  held[0] = std::make_shared<CountingListener>();
  manager->SetListener(held[0]);
  std::atomic<int> enginesRunning{size.engineThreads};
  std::atomic<long> lost{0};

  std::vector<std::thread> threads;
  for (int t = 0; t < size.engineThreads; ++t) {
    threads.emplace_back([&, t] {
      long missed = 0;
      for (int k = 0; k < size.eventsPerThread; ++k) {
        const long before = heardOnThisThread;
        EngineCalls().OnValueEvent(t);
        missed += heardOnThisThread == before ? 1 : 0;
      }
      lost.fetch_add(missed);
      enginesRunning.fetch_sub(1);
    });
  }
  for (int h = 0; h < size.hostThreads; ++h) {
    threads.emplace_back([&, h] {
      std::shared_ptr<CountingListener>& mine = held[static_cast<std::size_t>(h)];
      for (int swap = 0; swap < kMaxSwapsPerHost && enginesRunning.load() > 0; ++swap) {
        auto next = std::make_shared<CountingListener>();
        manager->SetListener(next);
        mine = std::move(next);  // the previous one dropped at once
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(lost.load(), 0) << "events that reached no listener while a live one was set";
  manager->SetListener(nullptr);
}

constexpr NeverLostCase kNeverLostCases[] = {{2, 1, 40000}, {64, 2, 2000}, {256, 4, 400}};

INSTANTIATE_TEST_SUITE_P(Sizes, NeverLostTest, ::testing::ValuesIn(kNeverLostCases),
                         [](const ::testing::TestParamInfo<NeverLostCase>& test) {
                           return std::to_string(test.param.engineThreads) + "EngineThreads" +
                                  std::to_string(test.param.hostThreads) + "Hosts";
                         });

}  // namespace
}  // namespace lumo_test
