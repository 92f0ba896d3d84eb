// Events from the broker's own threads (as from an engine thread) stream to the
// host without the broker waiting for each: in order, under the listener's rules,
// bounded by a window the host's delivery returns, and through a lost broker.
#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "capi/lumo_media_c.h"
#include "remote/Operations.h"
#include "remote/testkit/SimControlRemote.h"
#include "tests/support/Gate.h"

namespace {

using tessaro::lumo::remote::kEventWindow;

// More events than the window holds, several times over.
constexpr std::int32_t kPosted = 8 * static_cast<std::int32_t>(kEventWindow) + 7;
const char* const kCycle[] = {"ValueEvent", "TextEvent", "SignalEventA"};

// What one table heard: the kinds in order ('V', 'T', 'A'), and what it checks.
struct Heard {
  std::mutex mutex;
  std::string kinds;
  std::atomic<int> count{0};
  std::atomic<int> afterLost{0};  // events that started once on_engine_lost had
  std::atomic<bool> lost{false};
  std::atomic<int> lostCalls{0};
  lumo_test::Gate heardAll;
  lumo_test::Gate heardLost;
  int expected = kPosted;
  // Run inside the first callback (on the client's thread), before it returns.
  void (*first)(Heard&) = nullptr;
  lumo_media* media = nullptr;
  const lumo_event_table* replacement = nullptr;
  Heard* replacementUser = nullptr;

  void Note(char kind) {
    if (lost.load()) {
      ++afterLost;
    }
    {
      const std::lock_guard<std::mutex> lock(mutex);
      kinds.push_back(kind);
    }
    if (++count == 1 && first != nullptr) {
      first(*this);
    }
    if (count.load() == expected) {
      heardAll.Open();
    }
  }
};

void LUMO_C_CALL OnValue(void* user, std::int32_t) { static_cast<Heard*>(user)->Note('V'); }
void LUMO_C_CALL OnText(void* user, const char*, std::int32_t) { static_cast<Heard*>(user)->Note('T'); }
void LUMO_C_CALL OnSignal(void* user) { static_cast<Heard*>(user)->Note('A'); }
void LUMO_C_CALL OnLost(void* user, lumo_status) {
  Heard& heard = *static_cast<Heard*>(user);
  heard.lost = true;
  ++heard.lostCalls;
  heard.heardLost.Open();
}

lumo_event_table Table(std::int32_t delivery = LUMO_DELIVERY_ENGINE_THREADS) {
  lumo_event_table table;
  std::memset(&table, 0, sizeof table);
  table.size = sizeof table;
  table.on_value_event = OnValue;
  table.on_text_event = OnText;
  table.on_signal_event_a = OnSignal;
  table.on_engine_lost = OnLost;
  table.delivery = delivery;
  table.queue_events = static_cast<std::int32_t>(kPosted);
  table.queue_bytes = LUMO_QUEUE_BYTES_DEFAULT;
  return table;
}

// `count` kinds of kCycle in turn, from the first.
std::string CycleKinds(int from, int count) {
  std::string kinds;
  for (int i = from; i < from + count; ++i) {
    kinds.push_back("VTA"[i % 3]);
  }
  return kinds;
}

// Posts `count` events of kCycle. With these names and counts the broker refuses
// only while the last post's thread is still ending, which it does at once.
std::int32_t Post(std::int32_t count) {
  std::int32_t posted = -1;
  while ((posted = simc_post_events(kCycle, 3, count)) == -1) {
    std::this_thread::yield();
  }
  return posted;
}

// Waits (a hang guard only) until the posting thread has fired `count` events.
void AwaitPosted(std::int32_t count) {
  while (simc_posted_events() < count) {
    std::this_thread::yield();
  }
}

class BrokerStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lumo_open_instance(&media_), LUMO_OK);
    ASSERT_EQ(lumo_init(media_, "logs", -1, 1), LUMO_OK);
  }
  void TearDown() override {
    lumo_set_listener(media_, nullptr, nullptr);
    lumo_release_instance(media_);
  }
  lumo_media* media_ = nullptr;
};

// kPosted events of one engine thread: all arrive, in order.
void ExpectAPostedBurstArrivesWholeAndInOrder(lumo_media* media) {
  Heard heard;
  const lumo_event_table table = Table();
  ASSERT_EQ(lumo_set_listener(media, &table, &heard), LUMO_OK);
  ASSERT_EQ(Post(kPosted), 0);
  heard.heardAll.Wait();
  AwaitPosted(kPosted);
  ASSERT_EQ(lumo_set_listener(media, nullptr, nullptr), LUMO_OK);  // before `heard` goes
  EXPECT_EQ(heard.kinds, CycleKinds(0, kPosted));
}

TEST_F(BrokerStreamTest, EngineThreadEventsArriveWholeAndInOrder) { ExpectAPostedBurstArrivesWholeAndInOrder(media_); }

// The host holds its first callback: the broker's thread sends one window of
// events and then waits, so that nothing more is in flight however long the
// host takes; once the callback returns, every event arrives.
void ExpectAHeldCallbackHoldsTheEngineThreadAtOneWindow(lumo_media* media) {
  Heard heard;
  static std::vector<std::int32_t> seen;
  seen.clear();
  heard.first = [](Heard&) {
    // On the client's delivering thread: its calls do not wait for itself.
    AwaitPosted(static_cast<std::int32_t>(kEventWindow));
    for (int i = 0; i < 50; ++i) {
      seen.push_back(simc_posted_events());
    }
  };
  const lumo_event_table table = Table();
  ASSERT_EQ(lumo_set_listener(media, &table, &heard), LUMO_OK);
  ASSERT_EQ(Post(kPosted), 0);
  heard.heardAll.Wait();
  ASSERT_EQ(lumo_set_listener(media, nullptr, nullptr), LUMO_OK);
  for (const std::int32_t posted : seen) {
    EXPECT_EQ(posted, kEventWindow);
  }
  EXPECT_EQ(heard.kinds, CycleKinds(0, kPosted));
}

TEST_F(BrokerStreamTest, AHostThatHoldsItsCallbackHoldsTheEngineThreadAtOneWindow) {
  ExpectAHeldCallbackHoldsTheEngineThreadAtOneWindow(media_);
}

// A burst whose length is no whole number of credit batches, then a held
// callback: the host gave back every credit once it had caught up, so the
// broker sends a whole window again rather than stopping short of it.
TEST_F(BrokerStreamTest, AfterABurstTheWindowIsWholeAgain) {
  ExpectAPostedBurstArrivesWholeAndInOrder(media_);
  ExpectAHeldCallbackHoldsTheEngineThreadAtOneWindow(media_);
}

std::atomic<std::int32_t> g_otherThreadsCall{-1};

// A call whose own events fill its window while the host holds the first of
// them: the broker serves another thread's call meanwhile, and the call delivers
// every event, in order, before it returns.
TEST_F(BrokerStreamTest, ACallsEventsPastItsWindowLeaveOtherThreadsCallsServed) {
  Heard heard;
  heard.media = media_;
  heard.first = [](Heard& held) {
    std::thread other([&held] {
      std::int32_t level = 0;
      g_otherThreadsCall = lumo_get_recording_level(held.media, &level);
    });
    other.join();
  };
  const lumo_event_table table = Table();
  ASSERT_EQ(lumo_set_listener(media_, &table, &heard), LUMO_OK);
  EXPECT_EQ(simc_fire_events("TextEvent", kPosted), kPosted);
  const int heardByReturn = heard.count.load();
  ASSERT_EQ(lumo_set_listener(media_, nullptr, nullptr), LUMO_OK);
  EXPECT_EQ(heardByReturn, kPosted);
  EXPECT_EQ(heard.kinds, std::string(static_cast<std::size_t>(kPosted), 'T'));
  EXPECT_EQ(g_otherThreadsCall.load(), LUMO_OK);
}

void ReplaceWithReplacement(Heard& heard) {
  EXPECT_EQ(lumo_set_listener(heard.media, heard.replacement, heard.replacementUser), LUMO_OK);
}

// Replaced from inside its own first callback, or from the host's thread while
// events stream: no callback of the old table starts once the call returned, and
// the two tables together hear every event once, in order.
TEST_F(BrokerStreamTest, AReplacedTableHearsNothingAfterTheReplacementReturns) {
  for (const bool fromInside : {true, false}) {
    SCOPED_TRACE(fromInside ? "from inside its callback" : "from the host's thread");
    Heard old, replacement;
    const lumo_event_table oldTable = Table();
    const lumo_event_table newTable = Table();
    old.media = media_;
    old.replacement = &newTable;
    old.replacementUser = &replacement;
    old.first = fromInside ? ReplaceWithReplacement : nullptr;
    ASSERT_EQ(lumo_set_listener(media_, &oldTable, &old), LUMO_OK);
    ASSERT_EQ(Post(kPosted), 0);
    if (!fromInside) {
      while (old.count.load() == 0) {
        std::this_thread::yield();
      }
      ASSERT_EQ(lumo_set_listener(media_, &newTable, &replacement), LUMO_OK);
    }
    // Once the replacement returned (inside: once the first event came).
    const int oldHeard = fromInside ? 1 : old.count.load();
    while (old.count.load() + replacement.count.load() < kPosted) {
      std::this_thread::yield();
    }
    AwaitPosted(kPosted);
    ASSERT_EQ(lumo_set_listener(media_, nullptr, nullptr), LUMO_OK);
    EXPECT_EQ(old.count.load(), oldHeard);
    EXPECT_EQ(old.kinds + replacement.kinds, CycleKinds(0, kPosted));
  }
}

TEST_F(BrokerStreamTest, QueuedDeliveryHearsTheStreamInOrder) {
  Heard heard;
  const lumo_event_table table = Table(LUMO_DELIVERY_QUEUED);
  ASSERT_EQ(lumo_set_listener(media_, &table, &heard), LUMO_OK);
  ASSERT_EQ(Post(kPosted), 0);
  std::uint64_t dropped = 0;
  while (heard.count.load() + static_cast<int>(dropped) < kPosted) {
    lumo_dispatch_counts counts{};
    ASSERT_EQ(lumo_dispatch_events(media_, 1000, 0, &counts), LUMO_OK);
    dropped += counts.dropped;
  }
  AwaitPosted(kPosted);
  ASSERT_EQ(lumo_set_listener(media_, nullptr, nullptr), LUMO_OK);
  EXPECT_EQ(dropped, 0U);
  EXPECT_EQ(heard.kinds, CycleKinds(0, kPosted));
}

// Killed while it streams: the host hears on_engine_lost once, after every event
// the client had received, and no callback starts after it.
TEST_F(BrokerStreamTest, ALostBrokerEndsTheStreamBeforeOnEngineLost) {
  Heard heard;
  heard.expected = -1;
  const lumo_event_table table = Table();
  ASSERT_EQ(lumo_set_listener(media_, &table, &heard), LUMO_OK);
  ASSERT_EQ(Post(1000000), 0);
  while (heard.count.load() < kPosted) {
    std::this_thread::yield();
  }
  const std::int32_t broker = simc_broker_process_id();
  ASSERT_GT(broker, 0);
#if defined(_WIN32)
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(broker));
  ASSERT_NE(process, nullptr);
  ASSERT_NE(TerminateProcess(process, 9), 0);
  CloseHandle(process);
#else
  ASSERT_EQ(kill(broker, SIGKILL), 0);
#endif
  heard.heardLost.Wait();
  ASSERT_EQ(lumo_set_listener(media_, nullptr, nullptr), LUMO_OK);
  EXPECT_EQ(heard.lostCalls.load(), 1);
  EXPECT_EQ(heard.afterLost.load(), 0);
  EXPECT_EQ(heard.kinds, CycleKinds(0, heard.count.load()));
}

#if !defined(_WIN32)
bool Gone(pid_t process) {
  std::string state;
  if (FILE* stat = std::fopen(("/proc/" + std::to_string(process) + "/stat").c_str(), "r")) {
    char line[512] = {};
    std::fgets(line, sizeof line, stat);
    std::fclose(stat);
    const char* end = std::strrchr(line, ')');
    return end != nullptr && end[1] == ' ' && end[2] == 'Z';
  }
  return true;
}

// A client that dies while its broker's thread waits on the window: the broker
// ends all the same.
TEST(BrokerStreamLossTest, AClientGoneWhileTheWindowIsFullEndsItsBroker) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t client = fork();
  ASSERT_GE(client, 0);
  if (client == 0) {
    lumo_media* media = nullptr;
    static int pipeEnd = report[1];
    Heard heard;
    heard.first = [](Heard&) {
      AwaitPosted(static_cast<std::int32_t>(kEventWindow));
      const std::int32_t broker = simc_broker_process_id();
      (void)!write(pipeEnd, &broker, sizeof broker);
      _exit(0);
    };
    const lumo_event_table table = Table();
    if (lumo_open_instance(&media) != LUMO_OK || lumo_init(media, "logs", -1, 1) != LUMO_OK ||
        lumo_set_listener(media, &table, &heard) != LUMO_OK || Post(kPosted) != 0) {
      _exit(1);
    }
    for (;;) {
      pause();
    }
  }
  close(report[1]);
  std::int32_t broker = 0;
  ASSERT_EQ(read(report[0], &broker, sizeof broker), static_cast<ssize_t>(sizeof broker));
  close(report[0]);
  int status = 0;
  ASSERT_EQ(waitpid(client, &status, 0), client);
  ASSERT_GT(broker, 0);
  while (!Gone(broker)) {
    std::this_thread::yield();
  }
}
#endif

}  // namespace
