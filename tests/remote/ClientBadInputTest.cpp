// What the client answers when its broker cannot serve: each case copies
// lumo_media_remote into a folder of its own beside a broker that is missing,
// not executable, or a fake that breaks the protocol in one way (or never
// answers), loads that copy and opens the instance. Each gives its status, no handle and no crash.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "capi/lumo_media_c.h"
#include "tests/remote/ProcessEntries.h"

namespace {

namespace fs = std::filesystem;

enum class Broker { kMissing, kNotExecutable, kFake };

struct Case {
  const char* name;
  Broker broker;
  const char* fakeMode;  // what the fake does (tests/remote/FakeBroker.cpp)
  lumo_status expected;
  const char* detail;  // what lumo_last_error_detail says, after the broker's path
};

// The handshake's own bound is 10 s; this only guards against a hang.
constexpr auto kHangGuard = std::chrono::seconds(60);

// open(&media) on a thread of its own, ending the test process should it hang.
lumo_status OpenWithinGuard(lumo_status (*open)(lumo_media**), lumo_media*& media, std::string& detail,
                            const char* (*lastDetail)()) {
  std::mutex mutex;
  std::condition_variable returned;
  bool done = false;
  lumo_status status = LUMO_OK;
  std::thread opening([&] {
    const lumo_status opened = open(&media);
    const std::lock_guard<std::mutex> lock(mutex);
    status = opened;
    detail = lastDetail();
    done = true;
    returned.notify_one();
  });
  std::unique_lock<std::mutex> lock(mutex);
  if (!returned.wait_for(lock, kHangGuard, [&] { return done; })) {
    std::fprintf(stderr, "lumo_open_instance did not return within %d s\n", static_cast<int>(kHangGuard.count()));
    std::_Exit(1);
  }
  lock.unlock();
  opening.join();
  return status;
}

std::string RemoteLibrary() {
  Dl_info info{};
  dladdr(reinterpret_cast<void*>(&lumo_open_instance), &info);
  return info.dli_fname;
}

using Open = lumo_status (*)(lumo_media**);
using Text = const char* (*)(lumo_status);
using Detail = const char* (*)();

// A copy of lumo_media_remote in a folder of its own beside the broker asked for,
// loaded: its functions, or NULL ones when it could not be loaded.
struct CopiedClient {
  fs::path folder;
  fs::path broker;
  void* loaded = nullptr;
  Open open = nullptr;
  Text text = nullptr;
  Detail lastDetail = nullptr;
};

CopiedClient LoadCopy(const char* name, Broker broker, const char* fakeMode) {
  CopiedClient copy;
  copy.folder = fs::temp_directory_path() / ("lumo-remote-" + std::to_string(getpid()) + "-" + name);
  fs::remove_all(copy.folder);
  fs::create_directories(copy.folder);
  const fs::path library = copy.folder / "liblumo_media_remote.so";
  fs::copy_file(RemoteLibrary(), library);
  copy.broker = copy.folder / "lumo_media_broker";
  if (broker == Broker::kNotExecutable) {
    fs::copy_file(LUMO_FAKE_BROKER, copy.broker);
    fs::permissions(copy.broker, fs::perms::owner_read | fs::perms::owner_write);
  } else if (broker == Broker::kFake) {
    fs::copy_file(LUMO_FAKE_BROKER, copy.broker);
    std::ofstream(copy.folder / "fake_broker_mode") << fakeMode;
  }
  copy.loaded = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(copy.loaded, nullptr) << dlerror();
  if (copy.loaded != nullptr) {
    copy.open = reinterpret_cast<Open>(dlsym(copy.loaded, "lumo_open_instance"));
    copy.text = reinterpret_cast<Text>(dlsym(copy.loaded, "lumo_status_text"));
    copy.lastDetail = reinterpret_cast<Detail>(dlsym(copy.loaded, "lumo_last_error_detail"));
  }
  return copy;
}

void Unload(const CopiedClient& copy) {
  dlclose(copy.loaded);
  fs::remove_all(copy.folder);
}

class ClientBadInputTest : public testing::TestWithParam<Case> {};

TEST_P(ClientBadInputTest, OpeningGivesItsStatusAndNoHandle) {
  const Case& row = GetParam();
  const CopiedClient copy = LoadCopy(row.name, row.broker, row.fakeMode);
  ASSERT_NE(copy.open, nullptr);
  ASSERT_NE(copy.lastDetail, nullptr);
  // Not NULL before, so that the test sees the function clear it.
  static int notAHandle;
  lumo_media* media = reinterpret_cast<lumo_media*>(&notAHandle);
  std::string detail;
  const lumo_status status = OpenWithinGuard(copy.open, media, detail, copy.lastDetail);
  std::printf("%s: %s\n", copy.text(status), detail.c_str());
  EXPECT_EQ(status, row.expected) << copy.text(status);
  EXPECT_EQ(media, nullptr);
  EXPECT_NE(detail.find(row.detail), std::string::npos) << detail;
  EXPECT_NE(detail.find(copy.broker.string()), std::string::npos) << detail;
  // A second try fails the same way, at once.
  EXPECT_EQ(copy.open(&media), row.expected);
  Unload(copy);
}

// A session whose broker refused to create the manager is ended at once: its
// broker, channel and threads are gone before the next open starts another.
TEST(ClientBadInputTest, AFailedOpenKeepsNoDescriptorOrThread) {
  const CopiedClient copy = LoadCopy("RefusesToCreateRepeatedly", Broker::kFake, "refuses-create");
  ASSERT_NE(copy.open, nullptr);
  lumo_media* media = nullptr;
  // Measured after one: what the process starts once (a sanitizer's own thread) stays.
  ASSERT_EQ(copy.open(&media), LUMO_ERROR_NO_MEMORY);
  const std::size_t descriptors = lumo_test::Entries("/proc/self/fd");
  const std::size_t threads = lumo_test::Entries("/proc/self/task");
  for (int open = 0; open < 20; ++open) {
    ASSERT_EQ(copy.open(&media), LUMO_ERROR_NO_MEMORY);
  }
  // The last session's threads leave on their own; a hang guard only.
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((lumo_test::Entries("/proc/self/fd") > descriptors || lumo_test::Entries("/proc/self/task") > threads) &&
         std::chrono::steady_clock::now() < guard) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_LE(lumo_test::Entries("/proc/self/fd"), descriptors);
  EXPECT_LE(lumo_test::Entries("/proc/self/task"), threads);
  Unload(copy);
}

INSTANTIATE_TEST_SUITE_P(
    Brokers, ClientBadInputTest,
    testing::Values(
        Case{"Missing", Broker::kMissing, "", LUMO_ERROR_BROKER_START, "no broker at "},
        Case{"NotExecutable", Broker::kNotExecutable, "", LUMO_ERROR_BROKER_START, " is not executable"},
        Case{"OtherVersion", Broker::kFake, "other-version", LUMO_ERROR_PROTOCOL, " speaks protocol version "},
        Case{"TruncatedWelcome", Broker::kFake, "truncated-welcome", LUMO_ERROR_PROTOCOL, "malformed, truncated"},
        Case{"OversizedWelcome", Broker::kFake, "oversized-welcome", LUMO_ERROR_PROTOCOL, "malformed, truncated"},
        Case{"EndsBeforeWelcome", Broker::kFake, "", LUMO_ERROR_BROKER_START,
             " exited with status 0 before it answered the handshake"},
        Case{"ExitsWithStatus3", Broker::kFake, "exit-3", LUMO_ERROR_BROKER_START,
             " exited with status 3 before it answered the handshake"},
        // Comes back once the client's bounded wait for the Welcome ends.
        Case{"NeverAnswers", Broker::kFake, "silent", LUMO_ERROR_BROKER_START,
             " did not answer the handshake within 10 s; it was ended"},
        // The same while a child of the broker still holds the channel.
        Case{"ChildKeepsTheChannel", Broker::kFake, "child-keeps-channel", LUMO_ERROR_BROKER_START,
             " did not answer the handshake within 10 s; it was ended"},
        Case{"MalformedAnswer", Broker::kFake, "malformed-answer", LUMO_ERROR_PROTOCOL, "against the protocol"},
        Case{"OversizedAnswer", Broker::kFake, "oversized-answer", LUMO_ERROR_PROTOCOL, "against the protocol"},
        Case{"TruncatedAnswer", Broker::kFake, "truncated-answer", LUMO_ERROR_PROTOCOL, "against the protocol"},
        Case{"EndsAfterWelcome", Broker::kFake, "exit-after-welcome", LUMO_ERROR_ENGINE_LOST, " exited with status 0"},
        Case{"RefusesToCreate", Broker::kFake, "refuses-create", LUMO_ERROR_NO_MEMORY,
             "the broker answered LUMO_ERROR_NO_MEMORY: the fake broker refuses to create a manager (broker "}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
