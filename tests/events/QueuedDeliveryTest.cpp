// Queued delivery (events/QueuedListener.h): order, capacity, the waitable
// handle, handlers that call the library, one dispatcher at a time, switches of
// target and of mode, and engine threads far beyond the cores.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "events/QueuedListener.h"
#include "events/RtcMediaEventListenerBase.h"
#include "tests/events/RelayFixture.h"
#include "tests/support/Gate.h"

#if !defined(_WIN32)
#include <poll.h>
#include <unistd.h>
#endif

namespace lumo_test {
namespace {

using tessaro::lumo::QueuedListener;
using Status = QueuedListener::DispatchStatus;
using std::chrono::milliseconds;

// Plays both sides of a queue: events fired through the engine side of the fixture's manager wait
// in the QueuedListener set on it, and reach a target listener when Dispatch runs. The tests build
// a target, wrap it in a QueuedListener, hand that to the manager, fire, and then compare the
// dispatch result's counts with what the target recorded. Where several threads take part, gates
// or joins fix the order that a check relies on. The stress tests leave the order open and check
// sums and limits that hold for every interleaving.
constexpr milliseconds kNoWait{0};

// Counts OnValueEvent and checks that each one runs on the thread it expects.
class CountingListener : public tessaro::lumo::RtcMediaEventListenerBase {
 public:
  void OnValueEvent(int value) override {
    // A mismatch is counted instead of asserted here, so a test decides whether it matters. Both
    // fields are atomic because many engine threads can be in this method at once.
    if (std::this_thread::get_id() != expectedThread.load()) {
      wrongThread.fetch_add(1);
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    values_.push_back(value);
  }
  // Returns a copy made under the lock, so callers compare it without holding the mutex.
  std::vector<int> Values() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return values_;
  }

  // Defaults to the thread that constructs the listener, which is the test's own thread and the
  // one that dispatches to it.
  std::atomic<std::thread::id> expectedThread{std::this_thread::get_id()};
  std::atomic<int> wrongThread{0};

 private:
  std::mutex mutex_;
  std::vector<int> values_;
};

// Runs `action` in the first OnValueEvent only.
class CallingListener : public tessaro::lumo::RtcMediaEventListenerBase {
 public:
  explicit CallingListener(std::function<void()> action) : action_(std::move(action)) {}
  void OnValueEvent(int /*value*/) override {
    // Counted before the action runs, so a call whose action throws is still in the count.
    ++heard;
    if (action_) {
      // The action is emptied before it is called. A second event therefore finds none, even when
      // the first call threw.
      std::exchange(action_, nullptr)();
    }
  }
  std::atomic<int> heard{0};

 private:
  std::function<void()> action_;
};

class QueuedDeliveryTest : public RelayTest {
 protected:
  // Runs on the calling thread, which thereby plays an engine thread. With a QueuedListener set it
  // only queues the event, and with a plain listener it calls the host directly.
  void Fire(int value) { EngineCalls().OnValueEvent(value); }

  // What a switch made during a delivery saw.
  struct SwitchSeen {
    QueuedListener::DispatchResult dispatch;  // of the dispatch it interrupted
    int heardAtReturn;                        // deliveries to the old target when the switch returned
    int heardAfter;                           // and once everything ended
    std::shared_ptr<QueuedListener> queued;
  };

  // Registers a QueuedListener whose target blocks in its first delivery, queues
  // two events and dispatches; meanwhile another thread runs `switchAway`, which
  // must return only after that delivery has. Whichever comes first, the release
  // or the switch.
  SwitchSeen SwitchDuringADelivery(const std::function<void(QueuedListener&)>& switchAway) {
    Gate inside, release;
    std::atomic<bool> returned{false};
    auto blocking = std::make_shared<CallingListener>([&] {
      inside.Open();
      release.Wait();
      returned.store(true);
    });
    SwitchSeen seen{{}, 0, 0, std::make_shared<QueuedListener>(blocking)};
    manager->SetListener(seen.queued);
    Fire(1);
    Fire(2);
    std::thread dispatcher([&] { seen.dispatch = seen.queued->Dispatch(10, kNoWait); });
    inside.Wait();
    std::thread switcher([&] {
      switchAway(*seen.queued);
      EXPECT_TRUE(returned.load());
      seen.heardAtReturn = blocking->heard.load();
    });
    release.Open();
    switcher.join();
    dispatcher.join();
    seen.heardAfter = blocking->heard.load();
    return seen;
  }
};

TEST_F(QueuedDeliveryTest, DeliversOnlyInDispatchInTheOrderTheEventsArrived) {
  auto counting = std::make_shared<CountingListener>();
  auto queued = std::make_shared<QueuedListener>(counting);
  manager->SetListener(queued);
  // Two engine threads take turns by gates: the order of arrival is certain.
  constexpr int kTurns = 200;
  // One gate more than there are turns: turn 199 opens turns[200], for which nobody waits.
  std::vector<Gate> turns(kTurns + 1);
  turns[0].Open();
  auto engineThread = [&](int first) {
    // Starting at 0 or 1 in steps of two, one thread fires 0, 2, ... 198 and the other 1, 3, ...
    // 199.
    for (int turn = first; turn < kTurns; turn += 2) {
      turns[turn].Wait();
      Fire(turn);
      turns[turn + 1].Open();
    }
  };
  std::thread even(engineThread, 0), odd(engineThread, 1);
  even.join();
  odd.join();
  // All 200 events have been fired and both threads have ended, yet the target has heard nothing.
  EXPECT_TRUE(counting->Values().empty());

  const auto result = queued->Dispatch(1000, kNoWait);
  EXPECT_EQ(result.status, Status::kOk);
  EXPECT_EQ(result.delivered, kTurns);
  std::vector<int> expected(kTurns);
  for (int k = 0; k < kTurns; ++k) {
    expected[k] = k;
  }
  EXPECT_EQ(counting->Values(), expected);
  EXPECT_EQ(counting->wrongThread.load(), 0);
}

TEST_F(QueuedDeliveryTest, DispatchDeliversAtMostMaxAndKeepsTheRest) {
  auto counting = std::make_shared<CountingListener>();
  auto queued = std::make_shared<QueuedListener>(counting);
  manager->SetListener(queued);
  for (int k = 0; k < 5; ++k) {
    Fire(k);
  }
  EXPECT_EQ(queued->Dispatch(2, kNoWait).delivered, 2);
  // The wait ends as soon as anything is queued and does not hold out for the full 10. Three of
  // the five events are left, so this returns 3; otherwise it would hang.
  EXPECT_EQ(queued->Dispatch(10, QueuedListener::kWaitForever).delivered, 3);
  EXPECT_EQ(queued->Dispatch(10, milliseconds(1)).delivered, 0);  // nothing came
  EXPECT_EQ(counting->Values(), (std::vector<int>{0, 1, 2, 3, 4}));
}

// One pair of limits with the load fired against it; `kept` is how many of the `fired` events fit.
struct CapacityCase {
  const char* name;
  QueuedListener::Capacity capacity;
  std::string text;  // each event's text
  int fired;
  int kept;
};

// The byte limit is inclusive: three texts of 40 bytes fill 120 exactly, and a fourth would need
// 160. Empty texts add 0 bytes, so eight fit under a limit of 1 byte until the event limit stops
// the ninth. A text of 11 bytes never fits a limit of 10, not even in an empty queue.
const CapacityCase kCapacities[] = {
    {"EventsCapStopsTheFourth", {3, 1 << 20}, "t", 10, 3},
    {"BytesCapStopsTheFourth", {100, 120}, std::string(40, 'x'), 10, 3},
    {"EmptyTextsCountNoBytes", {8, 1}, "", 10, 8},
    {"OneEventBiggerThanTheBytes", {8, 10}, std::string(11, 'y'), 4, 0},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const CapacityCase& test, std::ostream* out) { *out << test.name; }

class QueuedCapacityTest : public QueuedDeliveryTest, public ::testing::WithParamInterface<CapacityCase> {};

TEST_P(QueuedCapacityTest, DropsWhatDoesNotFitAndReportsItAtTheNextDispatch) {
  const CapacityCase& test = GetParam();
  auto queued = std::make_shared<QueuedListener>(host, test.capacity);
  manager->SetListener(queued);
  for (int k = 0; k < test.fired; ++k) {
    EngineCalls().OnTextEvent(test.text.c_str());
  }
  const auto [events, bytes] = queued->Held();
  EXPECT_EQ(events, static_cast<std::size_t>(test.kept));
  // Only the text is charged, without any overhead per event: 3 kept texts of 40 bytes make 120.
  EXPECT_EQ(bytes, test.kept * test.text.size());
  const auto result = queued->Dispatch(1000, kNoWait);
  EXPECT_EQ(result.delivered, test.kept);
  // For 10 fired and 3 kept this is 7. Dropping is silent for the engine's call, so the next
  // dispatch is where the host learns of it.
  EXPECT_EQ(result.dropped, static_cast<std::uint64_t>(test.fired - test.kept));
  EXPECT_EQ(host->TakeCalls().size(), static_cast<std::size_t>(test.kept));
  // Counted once: the next dispatch starts again from 0, with room again.
  EngineCalls().OnTextEvent("");
  const auto next = queued->Dispatch(1000, kNoWait);
  EXPECT_EQ(next.dropped, 0U);
  EXPECT_EQ(next.delivered, 1);
}

INSTANTIATE_TEST_SUITE_P(Capacities, QueuedCapacityTest, ::testing::ValuesIn(kCapacities), CaseName<CapacityCase>);

TEST_F(QueuedDeliveryTest, BadInputsThrowAndChangeNothing) {
  EXPECT_THROW(QueuedListener(host, {0, 100}), std::invalid_argument);
  EXPECT_THROW(QueuedListener(host, {100, 0}), std::invalid_argument);
  auto queued = std::make_shared<QueuedListener>(host);
  manager->SetListener(queued);
  Fire(1);
  EXPECT_THROW(queued->Dispatch(0, kNoWait), std::invalid_argument);
  EXPECT_THROW(queued->Dispatch(-1, kNoWait), std::invalid_argument);
  // A negative wait that is not kWaitForever is refused.
  EXPECT_THROW(queued->Dispatch(1, milliseconds(-2)), std::invalid_argument);
  // The event fired before the three refused calls is still queued, so the arguments are checked
  // before anything is taken.
  EXPECT_EQ(queued->Dispatch(1, kNoWait).delivered, 1);
}

TEST_F(QueuedDeliveryTest, WithoutTargetDispatchSaysSoAndReportsTheDiscarded) {
  auto queued = std::make_shared<QueuedListener>(host);
  manager->SetListener(queued);
  Fire(1);
  Fire(2);
  queued->SetTarget(nullptr);
  // The endless wait is deliberate: the missing target has to be noticed before waiting, or this
  // call would hang.
  const auto result = queued->Dispatch(10, QueuedListener::kWaitForever);  // returns at once
  EXPECT_EQ(result.status, Status::kNoTarget);
  EXPECT_EQ(result.discarded, 2U);
  EXPECT_TRUE(host->Calls().empty());
}

#if !defined(_WIN32)
// Asks with a timeout of 0, so it never blocks. POLLIN is checked separately because poll may also
// return 1 for an error or hang-up that was not asked for.
bool Readable(int fd) {
  pollfd entry{fd, POLLIN, 0};
  return poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0;
}

TEST_F(QueuedDeliveryTest, HandleIsReadableExactlyWhileEventsWait) {
  auto queued = std::make_shared<QueuedListener>(host);
  manager->SetListener(queued);
  const int fd = queued->WaitHandle();
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(Readable(fd));
  Fire(1);
  Fire(2);
  EXPECT_TRUE(Readable(fd));
  queued->Dispatch(1, kNoWait);
  // One of the two events is still queued, so the handle has to stay readable; it turns only when
  // the last one is taken.
  EXPECT_TRUE(Readable(fd));
  queued->Dispatch(1, kNoWait);
  EXPECT_FALSE(Readable(fd));
  queued->SetTarget(host);
  Fire(3);
  // The target is the same as before, yet setting it still discards what was queued for it.
  queued->SetTarget(host);  // discards it: nothing waits
  EXPECT_FALSE(Readable(fd));
  // The handle belongs to the caller, who closes it.
  close(fd);
}

TEST_F(QueuedDeliveryTest, AHostClosingItsHandleLeavesTheOthersWorking) {
  auto queued = std::make_shared<QueuedListener>(host);
  manager->SetListener(queued);
  const int first = queued->WaitHandle();
  // Each call returns a descriptor of its own, so closing one cannot invalidate another that the
  // host uses elsewhere.
  const int second = queued->WaitHandle();
  ASSERT_GE(first, 0);
  ASSERT_NE(first, second);
  close(first);
  Fire(1);
  EXPECT_TRUE(Readable(second));
  EXPECT_EQ(queued->Dispatch(5, kNoWait).delivered, 1);
  // Requested after a handle was closed and the queue emptied: new handles still follow the
  // queue's state.
  const int third = queued->WaitHandle();
  EXPECT_GE(third, 0);
  Fire(2);
  EXPECT_TRUE(Readable(third));
  close(second);
  close(third);
}
#endif

// A handler on the host's thread calls the manager: it answers a join by showing
// the remote view, dispatches (which delivers nothing) and swaps the listener.
TEST_F(QueuedDeliveryTest, HandlersMayCallTheManagerDispatchAndSwap) {
  InitManager();
  auto next = std::make_shared<CountingListener>();
  // Declared before the handler, which captures it by reference, and assigned afterwards because
  // the QueuedListener needs the handler's listener first.
  std::shared_ptr<QueuedListener> queued;
  // Starts as kOk, so finding kNested later proves that the inner dispatch really ran and was
  // refused.
  Status nested = Status::kOk;
  auto first = std::make_shared<CallingListener>([&] {
    manager->SetRemoteView("peer", reinterpret_cast<void*>(0x5a));
    manager->ShowRemoteVideo("peer");
    nested = queued->Dispatch(10, kNoWait).status;
    manager->SetListener(next);  // to engine-thread delivery
    queued->SetTarget(next);     // from inside: does not wait for itself
  });
  queued = std::make_shared<QueuedListener>(first);
  manager->SetListener(queued);
  Fire(1);
  Fire(2);  // queued for `first`, discarded by the swap
  const auto result = queued->Dispatch(10, kNoWait);
  EXPECT_EQ(nested, Status::kNested);
  EXPECT_EQ(first->heard.load(), 1);
  // The event whose handler replaced its own target still counts as delivered.
  EXPECT_EQ(result.delivered, 1);
  EXPECT_EQ(result.discarded, 1U);  // the swap came within this dispatch
  EXPECT_FALSE(Calls().empty());    // the view reached the engine
  Fire(3);                          // now on this (engine) thread, directly
  EXPECT_EQ(next->Values(), std::vector<int>{3});
}

TEST_F(QueuedDeliveryTest, AThrowingTargetLeavesDispatchAndTheRestIsCounted) {
  auto throwing = std::make_shared<CallingListener>([] { throw std::runtime_error("host"); });
  auto queued = std::make_shared<QueuedListener>(throwing);
  manager->SetListener(queued);
  for (int k = 0; k < 3; ++k) {
    Fire(k);
  }
  // The target's exception reaches the caller of Dispatch. The listener's action is used up by
  // then, so later events are heard normally.
  EXPECT_THROW(queued->Dispatch(10, kNoWait), std::runtime_error);
  Fire(3);
  const auto result = queued->Dispatch(10, kNoWait);
  EXPECT_EQ(result.discarded, 2U);  // taken with the throwing one
  EXPECT_EQ(result.delivered, 1);
  // Event 0, which threw, and event 3; events 1 and 2 were never handed over.
  EXPECT_EQ(throwing->heard.load(), 2);
  EXPECT_EQ(queued->Held().second, 0U);
}

TEST_F(QueuedDeliveryTest, ASecondDispatcherIsToldBusyAtOnce) {
  Gate inside, release;
  auto blocking = std::make_shared<CallingListener>([&] {
    inside.Open();
    release.Wait();
  });
  auto queued = std::make_shared<QueuedListener>(blocking);
  manager->SetListener(queued);
  Fire(1);
  Fire(2);
  std::thread dispatcher([&] { queued->Dispatch(10, kNoWait); });
  // Once this gate opens, the other thread is certainly inside a handler, and so inside Dispatch.
  inside.Wait();
  // The first dispatcher is still held by `release`, so a call that waited for its turn here would
  // deadlock the test.
  const auto result = queued->Dispatch(10, kNoWait);
  release.Open();
  dispatcher.join();
  EXPECT_EQ(result.status, Status::kBusy);
  EXPECT_EQ(result.delivered, 0);
  // The first dispatcher delivered both events, so the refused call took nothing from the queue.
  EXPECT_EQ(blocking->heard.load(), 2);
}

// Once SetTarget returns, the previous target's running operation has returned,
// and it never runs again.
TEST_F(QueuedDeliveryTest, SetTargetReturnsOnlyAfterTheRunningDelivery) {
  const SwitchSeen seen = SwitchDuringADelivery([&](QueuedListener& queued) { queued.SetTarget(host); });
  EXPECT_EQ(seen.heardAfter, seen.heardAtReturn);
  // The second event: delivered before the switch, or discarded by it.
  const std::uint64_t discarded = seen.dispatch.discarded + seen.queued->Dispatch(1, kNoWait).discarded;
  EXPECT_EQ(seen.heardAtReturn + discarded, 2U);
}

// Two host threads, each inside a delivery of its own QueuedListener, switch the
// other's queue away at the same time: neither waits for the other.
TEST_F(QueuedDeliveryTest, TwoDispatchersSwitchingEachOthersQueueFromInsideNeverWaitForEachOther) {
  Gate firstInside, secondInside;
  std::shared_ptr<QueuedListener> first, second;
  auto direct = std::make_shared<CountingListener>();
  auto firstTarget = std::make_shared<CallingListener>([&] {
    firstInside.Open();
    secondInside.Wait();
    manager->SetListener(direct);  // replaces `second`, which the other thread dispatches
  });
  auto secondTarget = std::make_shared<CallingListener>([&] {
    secondInside.Open();
    firstInside.Wait();
    first->SetTarget(nullptr);  // switches `first`, which the other thread dispatches
  });
  first = std::make_shared<QueuedListener>(firstTarget);
  second = std::make_shared<QueuedListener>(secondTarget);
  first->OnValueEvent(1);  // as a manager would: `first` is not registered
  manager->SetListener(second);
  Fire(2);
  std::thread other([&] { EXPECT_EQ(second->Dispatch(10, kNoWait).delivered, 1); });
  EXPECT_EQ(first->Dispatch(10, kNoWait).delivered, 1);
  other.join();
  EXPECT_EQ(firstTarget->heard.load() + secondTarget->heard.load(), 2);
}

// What replaces a registered QueuedListener in the manager.
struct ReplacementCase {
  const char* name;
  bool byAnotherQueue;  // else by a listener of engine-thread delivery, or none
  bool byNone;
};

const ReplacementCase kReplacements[] = {
    {"ByAnotherQueuedListener", true, false},
    {"ByADirectListener", false, false},
    {"ByNone", false, true},
};

void PrintTo(const ReplacementCase& test, std::ostream* out) { *out << test.name; }

class QueuedReplacementTest : public QueuedDeliveryTest, public ::testing::WithParamInterface<ReplacementCase> {
 protected:
  void Replace() {
    const ReplacementCase& test = GetParam();
    if (test.byAnotherQueue) {
      manager->SetListener(other);
    } else {
      manager->SetListener(test.byNone ? nullptr : direct);
    }
  }
  std::shared_ptr<CountingListener> direct = std::make_shared<CountingListener>();
  std::shared_ptr<QueuedListener> other = std::make_shared<QueuedListener>(direct);
};

// Once SetListener returns, the replaced QueuedListener delivers nothing queued
// before; registered again, it delivers what comes from then on.
TEST_P(QueuedReplacementTest, ReplacedQueueDeliversNothingQueuedBefore) {
  auto target = std::make_shared<CountingListener>();
  auto queued = std::make_shared<QueuedListener>(target);
  manager->SetListener(queued);
  for (int k = 0; k < 100; ++k) {
    Fire(k);
  }
  Replace();
  const auto result = queued->Dispatch(1000, kNoWait);
  EXPECT_EQ(result.status, Status::kOk);
  EXPECT_EQ(result.delivered, 0);
  EXPECT_EQ(result.discarded, 100U);
  EXPECT_TRUE(target->Values().empty());
  manager->SetListener(queued);
  Fire(100);
  EXPECT_EQ(queued->Dispatch(1000, kNoWait).delivered, 1);
  EXPECT_EQ(target->Values(), std::vector<int>{100});
}

// Engine threads keep firing across the replacement: whatever they pushed, before
// or racing it, the replaced queue never delivers after SetListener returned.
TEST_P(QueuedReplacementTest, RacingEngineThreadsReachNoReplacedQueue) {
  auto target = std::make_shared<CountingListener>();
  auto queued = std::make_shared<QueuedListener>(target, QueuedListener::Capacity{64, 4096});
  manager->SetListener(queued);
  std::atomic<bool> stop{false};
  std::vector<std::thread> engine;
  for (int t = 0; t < 16; ++t) {
    engine.emplace_back([&, t] {
      for (int k = 0; !stop.load(); ++k) {
        Fire(t * 1000000 + k);
      }
    });
  }
  queued->Dispatch(64, kNoWait);
  Replace();
  const std::size_t heardAtReplacement = target->Values().size();
  for (int round = 0; round < 50; ++round) {
    EXPECT_EQ(queued->Dispatch(64, kNoWait).delivered, 0);
  }
  stop.store(true);
  for (std::thread& thread : engine) {
    thread.join();
  }
  EXPECT_EQ(queued->Dispatch(1000, kNoWait).delivered, 0);
  EXPECT_EQ(target->Values().size(), heardAtReplacement);
}

// From another thread, SetListener returns only once the replaced queue's running
// delivery has returned; the rest of its batch never runs.
TEST_P(QueuedReplacementTest, ReplacementReturnsOnlyAfterTheRunningDelivery) {
  const SwitchSeen seen = SwitchDuringADelivery([&](QueuedListener& /*queued*/) { Replace(); });
  EXPECT_EQ(seen.heardAfter, seen.heardAtReturn);
  EXPECT_LE(seen.heardAtReturn, 2);
  EXPECT_EQ(seen.queued->Dispatch(10, kNoWait).delivered, 0);
}

INSTANTIATE_TEST_SUITE_P(Replacements, QueuedReplacementTest, ::testing::ValuesIn(kReplacements),
                         CaseName<ReplacementCase>);

// What the host does inside its handler before it drops its last reference to
// the QueuedListener that is delivering.
struct DropCase {
  const char* name;
  bool registered;  // registered with the manager before the events came
  void (*before)(tessaro::lumo::RtcMediaManager& manager, QueuedListener& queued,
                 const std::shared_ptr<tessaro::lumo::RtcMediaEventListener>& other);
};

const DropCase kDrops[] = {
    {"StillRegistered", true, [](auto&, auto&, const auto&) {}},
    {"AfterSetListenerNone", true, [](auto& manager, auto&, const auto&) { manager.SetListener(nullptr); }},
    {"AfterSetListenerOther", true, [](auto& manager, auto&, const auto& other) { manager.SetListener(other); }},
    {"AfterSetTargetNone", true, [](auto&, auto& queued, const auto&) { queued.SetTarget(nullptr); }},
    {"AfterSetTargetOther", true, [](auto&, auto& queued, const auto& other) { queued.SetTarget(other); }},
    {"NeverRegistered", false, [](auto&, auto&, const auto&) {}},
};

void PrintTo(const DropCase& test, std::ostream* out) { *out << test.name; }

class QueuedDropInHandlerTest : public QueuedDeliveryTest, public ::testing::WithParamInterface<DropCase> {};

// The dispatch goes on safely (AddressSanitizer checks the queue it uses) and
// delivers nothing after the drop; the target is released.
TEST_P(QueuedDropInHandlerTest, AQueuedListenerMayBeDroppedInsideItsOwnHandler) {
  const DropCase& test = GetParam();
  auto other = std::make_shared<CountingListener>();
  std::shared_ptr<QueuedListener> queued;
  auto dropping = std::make_shared<CallingListener>([&] {
    test.before(*manager, *queued, other);
    queued.reset();
  });
  queued = std::make_shared<QueuedListener>(dropping);
  QueuedListener* const raw = queued.get();
  if (test.registered) {
    manager->SetListener(queued);
    for (int k = 0; k < 5; ++k) {
      Fire(k);
    }
  } else {
    for (int k = 0; k < 5; ++k) {
      queued->OnValueEvent(k);  // as the manager would
    }
  }
  const auto result = raw->Dispatch(10, kNoWait);
  EXPECT_EQ(queued, nullptr);
  EXPECT_EQ(result.delivered, 1);
  EXPECT_EQ(dropping->heard.load(), 1);
  EXPECT_TRUE(other->Values().empty());
  EXPECT_EQ(dropping.use_count(), 1) << "the target is released with the QueuedListener";
  Fire(5);  // reaches nothing that is gone
}

INSTANTIATE_TEST_SUITE_P(States, QueuedDropInHandlerTest, ::testing::ValuesIn(kDrops), CaseName<DropCase>);

// Engine threads, many more than cores, fire while the host dispatches, swaps
// targets, and switches between two queued listeners and engine-thread
// delivery. Every event is accounted for exactly once: heard by a queued target
// on the host's thread, heard directly on an engine thread, dropped or discarded.
class QueuedStressTest : public QueuedDeliveryTest, public ::testing::WithParamInterface<int> {};

TEST_P(QueuedStressTest, EveryEventIsDeliveredDroppedOrDiscardedOnce) {
  const int engineThreads = GetParam();
  constexpr int kEventsPerThread = 200;
  auto direct = std::make_shared<CountingListener>();
  // A default id names no thread, so every direct call counts as wrong; that is why this listener
  // is left out of the final thread check.
  direct->expectedThread = std::thread::id();  // engine threads: not checked
  auto targetA = std::make_shared<CountingListener>();
  auto targetB = std::make_shared<CountingListener>();
  // The first queue is small against the load (64 slots for at least 12800 events), which makes
  // drops likely; the second has more room.
  auto queuedA = std::make_shared<QueuedListener>(targetA, QueuedListener::Capacity{64, 4096});
  auto queuedB = std::make_shared<QueuedListener>(targetB, QueuedListener::Capacity{512, 1 << 16});
  manager->SetListener(queuedA);

  std::atomic<int> running{engineThreads};
  std::vector<std::thread> engine;
  for (int t = 0; t < engineThreads; ++t) {
    engine.emplace_back([&, t] {
      for (int k = 0; k < kEventsPerThread; ++k) {
        Fire(t * kEventsPerThread + k);
      }
      running.fetch_sub(1);
    });
  }
  std::uint64_t lost = 0;
  // Called on the test's thread only, so `lost` can be a plain integer. There is no other
  // dispatcher, hence kBusy must not appear.
  auto drain = [&](QueuedListener& queued) {
    const auto result = queued.Dispatch(100, kNoWait);
    EXPECT_NE(result.status, Status::kBusy);
    lost += result.dropped + result.discarded;
  };
  for (int round = 0; running.load() > 0; ++round) {
    drain(*queuedA);
    drain(*queuedB);
    // Five rounds make one cycle: listener B, A's target, direct delivery, listener A, B's target.
    // A's target is switched in rounds 1, 6, 11 and so on, which are odd and even in turn, so it
    // alternates between targetB and targetA.
    switch (round % 5) {
      case 0:
        manager->SetListener(queuedB);
        break;
      case 1:
        queuedA->SetTarget(round % 2 == 0 ? targetA : targetB);
        break;
      case 2:
        manager->SetListener(direct);
        break;
      case 3:
        manager->SetListener(queuedA);
        break;
      default:
        queuedB->SetTarget(targetB);
        break;
    }
  }
  // Only after the joins can no further event arrive, which the final drain depends on.
  for (std::thread& thread : engine) {
    thread.join();
  }
  for (QueuedListener* queued : {queuedA.get(), queuedB.get()}) {
    for (;;) {
      const auto result = queued->Dispatch(1000, kNoWait);
      lost += result.dropped + result.discarded;
      // A delivery count of 0 is not enough to stop, because the same result can still carry
      // dropped or discarded events that belong in the sum.
      if (result.delivered == 0 && result.dropped == 0 && result.discarded == 0) {
        break;
      }
    }
  }
  const std::uint64_t heard = direct->Values().size() + targetA->Values().size() + targetB->Values().size();
  // With 64 threads both sides are 12800, with 256 they are 51200. An event lost without a report
  // or counted twice breaks the equality.
  EXPECT_EQ(heard + lost, static_cast<std::uint64_t>(engineThreads) * kEventsPerThread);
  EXPECT_EQ(targetA->wrongThread.load() + targetB->wrongThread.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(EngineThreads, QueuedStressTest, ::testing::Values(64, 256));

TEST_F(QueuedDeliveryTest, AHostThatNeverDispatchesStaysAtTheCap) {
  auto queued = std::make_shared<QueuedListener>(host, QueuedListener::Capacity{100, 1000});
  manager->SetListener(queued);
  std::vector<std::thread> engine;
  for (int t = 0; t < 64; ++t) {
    engine.emplace_back([&] {
      for (int k = 0; k < 100; ++k) {
        EngineCalls().OnTextEvent("twenty bytes of text");
        // Checked while the other threads push, so the limits have to hold at every moment and not
        // just at the end.
        const auto [events, bytes] = queued->Held();
        EXPECT_LE(events, 100U);
        EXPECT_LE(bytes, 1000U);
      }
    });
  }
  for (std::thread& thread : engine) {
    thread.join();
  }
  const auto result = queued->Dispatch(1000, kNoWait);
  // The byte limit is reached at 50 events, well before the event limit of 100; the other 6350 of
  // the 6400 are dropped.
  EXPECT_EQ(result.delivered, 50);  // 1000 bytes / 20
  EXPECT_EQ(result.dropped, 64U * 100U - 50U);
}

// Engine threads push to the QueuedListener's queue without an owning reference
// of it; dropping it releases the target at once, and the manager's next
// SetListener frees the queue.
TEST_F(QueuedDeliveryTest, AHostDroppingItsQueuedListenerWhileEngineThreadsFireReleasesTheTargetAtOnce) {
  auto target = std::make_shared<CountingListener>();
  auto queued = std::make_shared<QueuedListener>(target, QueuedListener::Capacity{256, 1 << 16});
  // A weak pointer to the queue itself, so the test can see when it is freed without keeping it
  // alive.
  const std::weak_ptr<tessaro::lumo::RtcMediaEventListener> queue =
      static_cast<const tessaro::lumo::internal::SinkProvider&>(*queued).Sink();
  manager->SetListener(queued);

  Gate firing;
  std::vector<std::thread> engine;
  for (int t = 0; t < 64; ++t) {
    engine.emplace_back([&, t] {
      Fire(t);
      if (t == 0) {
        // Opened after this thread's first event, so the dispatch below finds at least one: even
        // if that event found the queue full, others were in it.
        firing.Open();
      }
      for (int k = 1; k < 200; ++k) {
        Fire(t * 200 + k);
      }
    });
  }
  firing.Wait();
  const int delivered = queued->Dispatch(1000, kNoWait).delivered;
  EXPECT_GE(delivered, 1);
  queued.reset();
  // The one remaining owner is the local `target`, although the engine threads may still be firing
  // into the queue.
  EXPECT_EQ(target.use_count(), 1) << "the target is released with the QueuedListener";
  for (std::thread& thread : engine) {
    thread.join();
  }
  EXPECT_EQ(static_cast<int>(target->Values().size()), delivered) << "nothing reaches the target afterwards";
  EXPECT_FALSE(queue.expired()) << "the manager holds the queue until its next SetListener";
  manager->SetListener(host);
  EXPECT_TRUE(queue.expired());
}

}  // namespace
}  // namespace lumo_test
