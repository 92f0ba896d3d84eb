// Many engine threads deliver events of several kinds (texts, the required-text
// rule, the entry list, word and text records) while host threads replace the
// listener, set an empty one and drop their last owning reference to listeners
// that may be inside an event. Run as a table of cases: a few engine threads,
// and more engine threads than the listener guard has reader records, with
// several host threads swapping at once.
//
// Each round has three stages, separated by barriers:
//   churn   events flow while the host threads swap and drop listeners;
//   live    one listener, held by the test, is set: every event must reach it;
//   gone    no listener, or one whose last owning reference the test dropped:
//           every event must be dropped.
// Throughout, every call must find its listener alive from entry to exit, every
// event must reach at most one listener, once, with the arguments it was sent
// with, and every listener must be destroyed exactly once. No event that began
// after a host thread's SetListener returned may reach the listener that host
// thread had set before it.
//
// Bounded by counts. A generous time cap (checked between rounds only) can end
// the run early on a slow machine; it never decides the verdict. The environment
// variable LUMO_STRESS_ROUNDS, a positive number, caps each case's rounds, so
// that the binary can be run many times over on one or two cores (./dev.sh
// test-small); every round runs all three stages and every check.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/OrvoTypes.h"
#include "tests/support/ManagerFixture.h"
#include "tests/support/RecordingListener.h"

namespace lumo_test {
namespace {

using OrvoRTCSdk::EngineEventEntry;
using OrvoRTCSdk::EngineEventRecordA;
using OrvoRTCSdk::EngineTextEventRecordB;
using OrvoRTCSdk::String;
using tessaro::lumo::EventEntry;

// One run's size. Every count bounds the run; none is a figure to reach.
struct StressCase {
  const char* name;
  int engineThreads;
  int hostThreads;
  int rounds;
  int churnEventsPerThread;
  int steadyEventsPerThread;
  int maxSwapsPerHostThread;  // per round
};

void PrintTo(const StressCase& stress, std::ostream* out) { *out << stress.name; }

constexpr StressCase kStressCases[] = {
    {"FourEngineThreadsTwoHosts", 4, 2, 40, 1500, 150, 200},
    {"SixtyFourEngineThreadsFourHosts", 64, 4, 16, 800, 40, 100},
};
constexpr int kEntriesPerList = 3;
constexpr auto kTimeCap = std::chrono::seconds(150);

// The case's rounds, capped by LUMO_STRESS_ROUNDS when that is a positive number.
int RoundsToRun(const StressCase& stress) {
  const char* cap = std::getenv("LUMO_STRESS_ROUNDS");
  const long rounds = cap != nullptr ? std::strtol(cap, nullptr, 10) : 0;
  return rounds > 0 && rounds < stress.rounds ? static_cast<int>(rounds) : stress.rounds;
}

// Event ids carry the sending engine thread in their top bits.
constexpr int kThreadShift = 24;
int ThreadOf(int id) { return id >> kThreadShift; }

// The text sent with event `id`, with bytes above 127.
std::string Payload(int id) { return "ev#" + std::to_string(id) + "\xc3\xa9\xff"; }

// The id at the start of a payload, or -1.
int IdOfPayload(const std::string& text) {
  if (text.rfind("ev#", 0) != 0) {
    return -1;
  }
  int id = 0;
  std::size_t at = 3;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    id = id * 10 + (text[at] - '0');
  }
  return at == 3 ? -1 : id;
}

// Kinds of event the engine threads send, in turn.
enum class Kind { kText, kRequiredText, kNullRequiredText, kList, kRecord, kTextRecord, kCount };

// A problem seen anywhere; the first one is kept for the report.
class Violations {
 public:
  void Add(const std::string& what) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (count_++ == 0) {
      first_ = what;
    }
  }
  int Count() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return count_;
  }
  std::string First() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return first_;
  }

 private:
  mutable std::mutex mutex_;
  int count_ = 0;
  std::string first_;
};

// All parties wait until the last one arrives. (libstdc++ 12's std::barrier can
// miss a wake-up where there is no futex, as on Windows.)
class Barrier {
 public:
  explicit Barrier(int parties) : parties_(parties) {}
  void ArriveAndWait() {
    std::unique_lock<std::mutex> lock(mutex_);
    const long generation = generation_;
    if (++arrived_ == parties_) {
      arrived_ = 0;
      ++generation_;
      lock.unlock();
      everyone_.notify_all();
      return;
    }
    everyone_.wait(lock, [&] { return generation_ != generation; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable everyone_;
  const int parties_;
  int arrived_ = 0;
  long generation_ = 0;
};

thread_local bool onEngineThread = false;

// What an engine thread saw of the events it sent: written only by that thread
// (the listener's operations run on it), read by the test after a barrier.
struct alignas(64) SenderTally {
  int sent = 0;
  int delivered = 0;
  int droppedWithoutListener = 0;
  int droppedByRule = 0;
  // The current event: how many listener calls it caused and with which id.
  int hits = 0;
  int heardId = -1;
  long startedAt = 0;  // the swap clock when it was sent
};

using SenderTallies = std::vector<SenderTally>;

// The life of one listener, kept apart from the listener so that it can be read
// after the listener is gone.
struct Life {
  // The swap clock's value once the listener was replaced: a SetListener by the
  // host thread that set it has returned. Events that start later must miss it.
  std::atomic<long> replacedAt{std::numeric_limits<long>::max()};
  std::atomic<int> inside{0};
  std::atomic<int> destructions{0};
  std::atomic<bool> destroyed{false};
  std::atomic<long> heard{0};
  std::atomic<bool> destroyedOnEngineThread{false};
};

class StressListener : public RecordingListener {
 public:
  StressListener(Life& life, SenderTallies& engines, Violations& violations)
      : life_(life), engines_(engines), violations_(violations) {}
  ~StressListener() override {
    if (life_.inside.load() != 0) {
      violations_.Add("a listener was destroyed while one of its operations ran");
    }
    if (!Calls().empty()) {
      violations_.Add("a listener heard an operation it was never sent: " + Calls().front());
    }
    life_.destroyedOnEngineThread.store(onEngineThread);
    life_.destroyed.store(true);
    life_.destructions.fetch_add(1);
  }

  long Heard() const { return life_.heard.load(); }
  Life& LifeOf() { return life_; }

  void OnTextValueEventA(const std::string& text, int a) override {
    const Call call(*this);
    Check(a, text == Payload(a), "OnTextValueEventA text");
  }
  void OnUserValueEventB(const std::string& userId, int a) override {
    const Call call(*this);
    Check(a, userId == Payload(a), "OnUserValueEventB text");
  }
  void OnUserValueEventA(const std::string& /*userId*/, int /*a*/) override {
    violations_.Add("an event with a null required text reached the host");
  }
  void OnEntryListEvent(const std::vector<EventEntry>& entries, int a) override {
    const Call call(*this);
    bool same = entries.size() == kEntriesPerList;
    for (std::size_t i = 0; same && i < entries.size(); ++i) {
      const EventEntry& entry = entries[i];
      same = entry.text == Payload(a) + static_cast<char>('a' + i) && entry.flag == (i % 2 == 1) && entry.value1 == a &&
             entry.value2 == static_cast<int>(i);
    }
    Check(a, same, "OnEntryListEvent entries");
  }
  void OnRecordEventA(const EventRecordA& record) override {
    const Call call(*this);
    const int id = record.value1;
    Check(id, record.value2 == id + 1 && record.value15 == id + 14 && record.value30 == id + 29,
          "OnRecordEventA words");
  }
  void OnTextRecordEventB(const TextEventRecordB& record) override {
    const Call call(*this);
    const int id = IdOfPayload(record.text);
    Check(id, id >= 0 && record.text == Payload(id) && record.value1 == 0 && record.value7 == 0,
          "OnTextRecordEventB record");
  }

 private:
  // Marks the listener as inside an operation, checking it is alive at entry and exit.
  class Call {
   public:
    explicit Call(StressListener& listener) : listener_(listener) {
      listener_.life_.inside.fetch_add(1);
      listener_.CheckAlive();
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    ~Call() {
      listener_.CheckAlive();
      listener_.life_.inside.fetch_sub(1);
    }

   private:
    StressListener& listener_;
  };

  void CheckAlive() {
    if (life_.destroyed.load()) {
      violations_.Add("a listener was called after its destruction");
    }
  }

  void Check(int id, bool argumentsAsSent, const char* what) {
    if (!argumentsAsSent || id < 0 || ThreadOf(id) >= static_cast<int>(engines_.size())) {
      violations_.Add(std::string(what) + " differ from what was sent");
      return;
    }
    SenderTally& engine = engines_[static_cast<std::size_t>(ThreadOf(id))];
    if (engine.startedAt >= life_.replacedAt.load()) {
      violations_.Add("an event sent after SetListener returned reached the listener it replaced");
    }
    ++engine.hits;
    engine.heardId = id;
    life_.heard.fetch_add(1);
    if (id % 97 == 0) {
      std::this_thread::yield();  // stay inside a little longer, so that hosts drop meanwhile
    }
  }

  Life& life_;
  SenderTallies& engines_;
  Violations& violations_;
};

class EventStressTest : public ManagerTest, public ::testing::WithParamInterface<StressCase> {
 protected:
  // SetListener from a host thread that had set `previous` before: once it has
  // returned, `previous` is replaced, at the next value of the swap clock.
  void SetListenerAfter(Life* previous, const std::shared_ptr<StressListener>& listener) {
    manager->SetListener(listener);
    swaps_.fetch_add(1);
    if (previous != nullptr) {
      const std::lock_guard<std::mutex> lock(clockMutex_);
      const long now = swapClock_.load() + 1;
      previous->replacedAt.store(now);
      swapClock_.store(now);
    }
  }

  std::shared_ptr<StressListener> NewListener() {
    Life* life = nullptr;
    {
      const std::lock_guard<std::mutex> lock(livesMutex_);
      life = &lives_.emplace_back();  // deque: earlier elements never move
    }
    return std::make_shared<StressListener>(*life, engines_, violations_);
  }

  // Sends `count` events from engine thread `t`, counting what became of each.
  void SendEvents(int t, int count) {
    SenderTally& side = engines_[static_cast<std::size_t>(t)];
    OrvoRTCSdk::OrvoEngineEventListener& engine = *EngineSide(*manager);
    for (int k = 0; k < count; ++k) {
      const int id = (t << kThreadShift) | (side.sent & ((1 << kThreadShift) - 1));
      const auto kind = static_cast<Kind>(side.sent % static_cast<int>(Kind::kCount));
      ++side.sent;
      side.hits = 0;
      side.heardId = -1;
      side.startedAt = swapClock_.load();
      Fire(engine, kind, id);
      if (kind == Kind::kNullRequiredText) {
        ++side.droppedByRule;
      } else if (side.hits == 0) {
        ++side.droppedWithoutListener;
      } else if (side.hits == 1 && side.heardId == id) {
        ++side.delivered;
      } else {
        violations_.Add("one event caused " + std::to_string(side.hits) + " listener calls");
      }
    }
  }

  static void Fire(OrvoRTCSdk::OrvoEngineEventListener& engine, Kind kind, int id) {
    const std::string text = Payload(id);
    switch (kind) {
      case Kind::kText:
        engine.OnTextValueEventA(text.c_str(), id);
        break;
      case Kind::kRequiredText:
        engine.OnUserValueEventB(text.c_str(), id);
        break;
      case Kind::kNullRequiredText:
        engine.OnUserValueEventA(nullptr, id);
        break;
      case Kind::kList: {
        EngineEventEntry entries[kEntriesPerList];
        for (int i = 0; i < kEntriesPerList; ++i) {
          entries[i].text = String((text + static_cast<char>('a' + i)).c_str());
          entries[i].flag = static_cast<std::uint8_t>(i % 2);
          entries[i].value1 = id;
          entries[i].value2 = i;
        }
        engine.OnEntryListEvent(entries, kEntriesPerList, id);
        break;
      }
      case Kind::kRecord: {
        EngineEventRecordA record{};
        for (int w = 0; w < 30; ++w) {
          record.words[w] = id + w;
        }
        engine.OnRecordEventA(record);
        break;
      }
      case Kind::kTextRecord:
        engine.OnTextRecordEventB(EngineTextEventRecordB{text.c_str(), {id, id, id, id, id, id, id}});
        break;
      case Kind::kCount:
        break;
    }
  }

  // One host thread's churn: new listeners set in turn, each left in one of three
  // ways once it has heard a few events (or the engine threads are done): dropped
  // while still set, emptied then dropped, or dropped and then replaced by the next.
  void Churn(int h, const std::atomic<int>& enginesDone) {
    const int engineThreads = GetParam().engineThreads;
    Life* previous = nullptr;  // the listener this thread set last, still set
    for (int s = 0; s < GetParam().maxSwapsPerHostThread && enginesDone.load() < engineThreads; ++s) {
      std::shared_ptr<StressListener> listener = NewListener();
      SetListenerAfter(previous, listener);
      previous = &listener->LifeOf();
      const long enough = 1 + s % 8;
      while (listener->Heard() < enough && enginesDone.load() < engineThreads) {
        std::this_thread::yield();
      }
      if ((s + h) % 3 == 1) {
        SetListenerAfter(previous, nullptr);
        previous = nullptr;
      }
      listener.reset();  // the last owning reference, unless an event holds one
    }
  }

  // Sums over the engine threads.
  template <typename Field>
  long Total(Field field) const {
    long total = 0;
    for (const SenderTally& side : engines_) {
      total += side.*field;
    }
    return total;
  }

  SenderTallies engines_ = SenderTallies(static_cast<std::size_t>(GetParam().engineThreads));
  Violations violations_;
  std::atomic<long> swaps_{0};
  std::mutex clockMutex_;
  std::atomic<long> swapClock_{0};
  std::mutex livesMutex_;
  std::deque<Life> lives_;
};

TEST_P(EventStressTest, EventsReachOnlyLiveListenersOnceAndEveryDroppedListenerDiesOnce) {
  const StressCase& size = GetParam();
  const int engineThreads = size.engineThreads;
  const int hostThreads = size.hostThreads;
  const int parties = engineThreads + hostThreads + 1;
  Barrier stage(parties);
  std::atomic<bool> running{true};
  std::atomic<int> enginesDone{0};
  const auto deadline = std::chrono::steady_clock::now() + kTimeCap;

  // Stage boundaries, in the order every thread passes them each round.
  //   start | churn | live set | live sent | gone set | gone sent
  std::vector<std::thread> threads;
  for (int t = 0; t < engineThreads; ++t) {
    threads.emplace_back([&, t] {
      onEngineThread = true;
      for (;;) {
        stage.ArriveAndWait();  // start
        if (!running.load()) {
          return;
        }
        SendEvents(t, size.churnEventsPerThread);
        enginesDone.fetch_add(1);
        stage.ArriveAndWait();  // churn over
        stage.ArriveAndWait();  // live listener set
        SendEvents(t, size.steadyEventsPerThread);
        stage.ArriveAndWait();  // live stage over
        stage.ArriveAndWait();  // listener gone
        SendEvents(t, size.steadyEventsPerThread);
        stage.ArriveAndWait();  // gone stage over
      }
    });
  }
  for (int h = 0; h < hostThreads; ++h) {
    threads.emplace_back([&, h] {
      for (;;) {
        stage.ArriveAndWait();
        if (!running.load()) {
          return;
        }
        Churn(h, enginesDone);
        for (int boundary = 0; boundary < 5; ++boundary) {
          stage.ArriveAndWait();
        }
      }
    });
  }

  // What the engine threads had counted at a stage boundary.
  struct Counts {
    long delivered;
    long dropped;
  };
  const auto counts = [&] {
    return Counts{Total(&SenderTally::delivered), Total(&SenderTally::droppedWithoutListener)};
  };
  const int roundsToRun = RoundsToRun(size);
  int rounds = 0;
  long liveExpected = 0, liveDelivered = 0, goneDelivered = 0;
  for (; rounds < roundsToRun; ++rounds) {
    if (rounds > 0 && std::chrono::steady_clock::now() > deadline) {
      break;  // a slow machine: stop early, the verdict stays with the checks
    }
    enginesDone.store(0);
    stage.ArriveAndWait();  // start
    stage.ArriveAndWait();  // churn over: the host threads hold no listener

    const long byRuleBefore = Total(&SenderTally::droppedByRule);
    int outlived = 0;
    for (const Life& life : lives_) {
      outlived += life.destructions.load() == 1 ? 0 : 1;
    }
    EXPECT_EQ(outlived, 0) << "round " << rounds << ": churned listeners not destroyed exactly once by its end";
    std::shared_ptr<StressListener> live = NewListener();
    Life& liveLife = live->LifeOf();
    manager->SetListener(live);
    swaps_.fetch_add(1);
    const Counts beforeLive = counts();
    stage.ArriveAndWait();  // live listener set
    stage.ArriveAndWait();  // live stage over
    const Counts afterLive = counts();
    const long liveByRule = Total(&SenderTally::droppedByRule) - byRuleBefore;
    const long liveSent = static_cast<long>(engineThreads) * size.steadyEventsPerThread;
    liveExpected += liveSent - liveByRule;
    liveDelivered += afterLive.delivered - beforeLive.delivered;
    EXPECT_EQ(afterLive.dropped, beforeLive.dropped) << "round " << rounds << ": an event missed the live listener";
    EXPECT_EQ(liveLife.heard.load(), liveSent - liveByRule) << "round " << rounds;

    // Every other round the listener is dropped while still set, otherwise emptied.
    if (rounds % 2 == 0) {
      live.reset();
    } else {
      manager->SetListener(nullptr);
      swaps_.fetch_add(1);
      live.reset();
    }
    EXPECT_EQ(liveLife.destructions.load(), 1) << "no event was in flight: the drop destroys it at once";
    stage.ArriveAndWait();  // listener gone
    stage.ArriveAndWait();  // gone stage over
    const Counts afterGone = counts();
    goneDelivered += afterGone.delivered - afterLive.delivered;
  }
  running.store(false);
  stage.ArriveAndWait();
  for (std::thread& thread : threads) {
    thread.join();
  }
  manager->SetListener(nullptr);

  const long sent = Total(&SenderTally::sent);
  const long delivered = Total(&SenderTally::delivered);
  const long dropped = Total(&SenderTally::droppedWithoutListener);
  const long droppedByRule = Total(&SenderTally::droppedByRule);
  long heard = 0;
  int destroyedOnEngineThreads = 0;
  for (const Life& life : lives_) {
    EXPECT_EQ(life.destructions.load(), 1) << "every listener the host let go is destroyed exactly once";
    heard += life.heard.load();
    destroyedOnEngineThreads += life.destroyedOnEngineThread.load() ? 1 : 0;
  }

  EXPECT_EQ(violations_.Count(), 0) << violations_.First();
  EXPECT_EQ(delivered + dropped + droppedByRule, sent);
  EXPECT_EQ(heard, delivered) << "what the listeners heard is what the engine threads saw delivered";
  EXPECT_EQ(liveDelivered, liveExpected);
  EXPECT_EQ(goneDelivered, 0);

  std::printf(
      "stress %s: %d rounds, %ld events sent, %ld delivered, %ld dropped without a listener, %ld dropped by the "
      "required-text rule; %ld listener swaps, %zu listeners, %d destroyed on an engine thread\n",
      size.name, rounds, sent, delivered, dropped, droppedByRule, swaps_.load(), lives_.size(),
      destroyedOnEngineThreads);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EventStressTest, ::testing::ValuesIn(kStressCases),
                         [](const ::testing::TestParamInfo<StressCase>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace lumo_test
