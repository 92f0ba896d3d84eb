// The broker killed in the middle of a session, with events in flight on many
// threads and one callback running: every pending and later call answers
// LUMO_ERROR_ENGINE_LOST at once, the host hears it once through on_engine_lost,
// and opening the instance again starts a new broker that serves.
#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "capi/lumo_media_c.h"
#include "remote/testkit/SimControlRemote.h"
#include "tests/support/Gate.h"

namespace {

constexpr int kFiringThreads = 16;  // more than the cores the small runs give

struct Host {
  std::atomic<int> values{0};
  std::atomic<int> lost{0};
  std::atomic<std::int32_t> lostStatus{0};
  lumo_test::Gate callbackInside;
  lumo_test::Gate releaseCallback;
  lumo_test::Gate heardLost;
  std::atomic<int> started{0};
  lumo_test::Gate allStarted;
};

void LUMO_C_CALL OnValue(void* user, std::int32_t) { ++static_cast<Host*>(user)->values; }

// Stays inside until the test lets it go: a call in flight when the broker dies.
void LUMO_C_CALL OnText(void* user, const char*, std::int32_t) {
  Host& host = *static_cast<Host*>(user);
  host.callbackInside.Open();
  host.releaseCallback.Wait();
}

void LUMO_C_CALL OnLost(void* user, lumo_status status) {
  Host& host = *static_cast<Host*>(user);
  host.lostStatus = status;
  ++host.lost;
  host.heardLost.Open();
}

// Ends the broker at once, as a crash would: no handler of its runs.
bool KillProcess(std::int32_t id) {
#if defined(_WIN32)
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(id));
  if (process == nullptr) {
    return false;
  }
  const bool killed = TerminateProcess(process, 9) != 0;
  CloseHandle(process);
  return killed;
#else
  return kill(id, SIGKILL) == 0;
#endif
}

lumo_event_table Table() {
  lumo_event_table table;
  std::memset(&table, 0, sizeof table);
  table.size = sizeof table;
  table.on_value_event = OnValue;
  table.on_text_event = OnText;
  table.on_engine_lost = OnLost;
  return table;
}

// The listener's calls on a lost handle: each answers LUMO_ERROR_ENGINE_LOST but
// clearing the table, which the host may still do (before freeing its user pointer).
void ExpectEveryListenerCallLost(lumo_media* media, const lumo_event_table& table) {
  lumo_event_table queued = table;
  queued.delivery = LUMO_DELIVERY_QUEUED;
  queued.queue_events = LUMO_QUEUE_EVENTS_DEFAULT;
  queued.queue_bytes = LUMO_QUEUE_BYTES_DEFAULT;
  lumo_event_handle handle{};
  lumo_dispatch_counts counts{};
  struct Row {
    const char* call;
    lumo_status status;
    lumo_status expected;
  };
  const Row rows[] = {
      {"lumo_set_listener(table)", lumo_set_listener(media, &table, nullptr), LUMO_ERROR_ENGINE_LOST},
      {"lumo_set_listener(queued table)", lumo_set_listener(media, &queued, nullptr), LUMO_ERROR_ENGINE_LOST},
      {"lumo_get_event_handle", lumo_get_event_handle(media, &handle), LUMO_ERROR_ENGINE_LOST},
      {"lumo_dispatch_events", lumo_dispatch_events(media, 1, 0, &counts), LUMO_ERROR_ENGINE_LOST},
      {"lumo_set_listener(NULL)", lumo_set_listener(media, nullptr, nullptr), LUMO_OK},
      {"lumo_set_listener(NULL) again", lumo_set_listener(media, nullptr, nullptr), LUMO_OK},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.status, row.expected) << row.call;
  }
  EXPECT_EQ(counts.delivered, 0);
}

TEST(BrokerLossTest, KilledMidSessionEveryCallAnswersLostAndANewInstanceServes) {
  Host host;
  lumo_media* media = nullptr;
  ASSERT_EQ(lumo_open_instance(&media), LUMO_OK);
  const lumo_event_table table = Table();
  ASSERT_EQ(lumo_set_listener(media, &table, &host), LUMO_OK);
  ASSERT_EQ(lumo_init(media, "logs", -1, 1), LUMO_OK);

  // Threads that fire events and call commands until the broker is gone.
  std::vector<lumo_status> last(kFiringThreads, LUMO_OK);
  std::vector<std::thread> firing;
  firing.reserve(kFiringThreads);
  for (int i = 0; i < kFiringThreads; ++i) {
    firing.emplace_back([&, i] {
      bool first = true;
      lumo_status status = LUMO_OK;
      while (status == LUMO_OK) {
        simc_fire_event("ValueEvent");
        std::int32_t level = 0;
        status = lumo_get_recording_level(media, &level);
        if (first && ++host.started == kFiringThreads) {
          host.allStarted.Open();
        }
        first = false;
      }
      last[static_cast<std::size_t>(i)] = status;
    });
  }
  std::int32_t pendingFire = 0;
  std::thread pending([&] { pendingFire = simc_fire_event("TextEvent"); });

  host.allStarted.Wait();
  host.callbackInside.Wait();
  const std::int32_t broker = simc_broker_process_id();
  ASSERT_GT(broker, 0);
  ASSERT_TRUE(KillProcess(broker));
  host.heardLost.Wait();
  for (std::thread& thread : firing) {
    thread.join();
  }
  host.releaseCallback.Open();
  pending.join();

  for (const lumo_status status : last) {
    EXPECT_EQ(status, LUMO_ERROR_ENGINE_LOST);
  }
  EXPECT_EQ(pendingFire, -1);
  EXPECT_EQ(host.lost.load(), 1);
  EXPECT_EQ(host.lostStatus.load(), LUMO_ERROR_ENGINE_LOST);
  EXPECT_GT(host.values.load(), 0);
  std::int32_t result = 7;
  EXPECT_EQ(lumo_get_recording_level(media, &result), LUMO_ERROR_ENGINE_LOST);
  EXPECT_EQ(result, 7);
  EXPECT_EQ(lumo_init(media, "logs", -1, 1), LUMO_ERROR_ENGINE_LOST);
  lumo_list* list = nullptr;
  EXPECT_EQ(lumo_get_camera_devices(media, &list), LUMO_ERROR_ENGINE_LOST);
  EXPECT_EQ(list, nullptr);
  char text[8] = "x";
  EXPECT_EQ(lumo_get_current_camera(media, text, sizeof text), LUMO_ERROR_ENGINE_LOST);
  ExpectEveryListenerCallLost(media, table);

  // A new broker behind a new handle; the old handle stays lost.
  lumo_media* again = nullptr;
  ASSERT_EQ(lumo_open_instance(&again), LUMO_OK);
  EXPECT_NE(again, media);
  EXPECT_NE(simc_broker_process_id(), broker);
  Host next;
  ASSERT_EQ(lumo_set_listener(again, &table, &next), LUMO_OK);
  ASSERT_EQ(lumo_init(again, "logs", -1, 1), LUMO_OK);
  EXPECT_EQ(simc_fire_event("ValueEvent"), 0);
  EXPECT_EQ(next.values.load(), 1);
  EXPECT_EQ(lumo_get_recording_level(again, &result), LUMO_OK);
  EXPECT_EQ(lumo_get_recording_level(media, &result), LUMO_ERROR_ENGINE_LOST);
  EXPECT_EQ(lumo_set_listener(again, nullptr, nullptr), LUMO_OK);
}

// The call deadline of sessions started from now on; NULL: the default.
void SetCallDeadline(const char* milliseconds) {
#if defined(_WIN32)
  _putenv_s("LUMO_BROKER_CALL_DEADLINE_MS", milliseconds != nullptr ? milliseconds : "");
#else
  if (milliseconds != nullptr) {
    // Read only when a session starts, on this thread.
    setenv("LUMO_BROKER_CALL_DEADLINE_MS", milliseconds, 1);  // NOLINT(concurrency-mt-unsafe)
  } else {
    unsetenv("LUMO_BROKER_CALL_DEADLINE_MS");  // NOLINT(concurrency-mt-unsafe)
  }
#endif
}

// A new session, with a broker of its own started under `milliseconds`.
lumo_media* NewSession(const char* milliseconds) {
  lumo_media* media = nullptr;
  EXPECT_EQ(lumo_open_instance(&media), LUMO_OK);
  EXPECT_TRUE(KillProcess(simc_broker_process_id()));
  std::int32_t level = 0;
  while (lumo_get_recording_level(media, &level) == LUMO_OK) {
  }
  SetCallDeadline(milliseconds);
  EXPECT_EQ(lumo_open_instance(&media), LUMO_OK);
  SetCallDeadline(nullptr);
  return media;
}

// How a broker comes to miss a call's deadline.
struct Hang {
  const char* name;
  void (*make)(std::int32_t broker);
};

class BrokerDeadlineTest : public testing::TestWithParam<Hang> {};

// A broker that misses a call's deadline is ended: that call returns
// LUMO_ERROR_ENGINE_HUNG, every later one LUMO_ERROR_ENGINE_LOST, both with the
// detail; on_engine_lost runs once; a new instance serves.
TEST_P(BrokerDeadlineTest, EndsTheBrokerAndEveryLaterCallAnswersLost) {
  lumo_media* media = NewSession("10000");
  Host host;
  const lumo_event_table table = Table();
  ASSERT_EQ(lumo_set_listener(media, &table, &host), LUMO_OK);
  ASSERT_EQ(lumo_init(media, "logs", -1, 1), LUMO_OK);
  const std::int32_t broker = simc_broker_process_id();
  GetParam().make(broker);

  std::int32_t level = 7;
  // Else nothing would end the wait for on_engine_lost below.
  ASSERT_EQ(lumo_get_recording_level(media, &level), LUMO_ERROR_ENGINE_HUNG);
  EXPECT_EQ(level, 7);
  const std::string detail = lumo_last_error_detail();
  std::printf("LUMO_ERROR_ENGINE_HUNG: %s\n", detail.c_str());
  EXPECT_NE(
      detail.find("process " + std::to_string(broker) + ") did not answer a call within the deadline of 10000 ms"),
      std::string::npos)
      << detail;
  host.heardLost.Wait();
  EXPECT_EQ(lumo_get_recording_level(media, &level), LUMO_ERROR_ENGINE_LOST);
  EXPECT_EQ(lumo_last_error_detail(), detail);
  EXPECT_EQ(host.lost.load(), 1);
  EXPECT_EQ(host.lostStatus.load(), LUMO_ERROR_ENGINE_HUNG);
  EXPECT_EQ(lumo_set_listener(media, nullptr, nullptr), LUMO_OK);

  lumo_media* again = nullptr;
  ASSERT_EQ(lumo_open_instance(&again), LUMO_OK);
  EXPECT_NE(simc_broker_process_id(), broker);
  EXPECT_EQ(lumo_get_recording_level(again, &level), LUMO_OK);
}

#if !defined(_WIN32)
// Stops the broker, and returns once it has stopped: the signal takes effect
// after kill() returns, and the broker may answer one more call meanwhile.
bool Stop(std::int32_t broker) {
  if (kill(broker, SIGSTOP) != 0) {
    return false;
  }
  const std::string stat = "/proc/" + std::to_string(broker) + "/stat";
  for (;;) {
    std::ifstream file(stat);
    std::string line;
    std::getline(file, line);
    // "pid (name) state ...": the state follows the name's closing parenthesis.
    const std::size_t name = line.rfind(')');
    if (name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'T') {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
#endif

const Hang kHangs[] = {
#if !defined(_WIN32)
    {"StoppedBroker", [](std::int32_t broker) { ASSERT_TRUE(Stop(broker)); }},
#endif
    {"EngineNeverReturns", [](std::int32_t) { ASSERT_EQ(simc_set_hang("GetRecordingDeviceLevel"), SIMC_OK); }},
};

INSTANTIATE_TEST_SUITE_P(Hangs, BrokerDeadlineTest, testing::ValuesIn(kHangs),
                         [](const testing::TestParamInfo<Hang>& row) { return std::string(row.param.name); });

}  // namespace
