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

namespace {

namespace fs = std::filesystem;

enum class Broker { kMissing, kNotExecutable, kFake };

struct Case {
  const char* name;
  Broker broker;
  const char* fakeMode;  // what the fake does (remote/tests/FakeBroker.cpp)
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

class ClientBadInputTest : public testing::TestWithParam<Case> {};

TEST_P(ClientBadInputTest, OpeningGivesItsStatusAndNoHandle) {
  const Case& row = GetParam();
  const fs::path folder = fs::temp_directory_path() / ("lumo-remote-" + std::to_string(getpid()) + "-" + row.name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path library = folder / "liblumo_media_remote.so";
  fs::copy_file(RemoteLibrary(), library);
  const fs::path broker = folder / "lumo_media_broker";
  if (row.broker == Broker::kNotExecutable) {
    fs::copy_file(LUMO_FAKE_BROKER, broker);
    fs::permissions(broker, fs::perms::owner_read | fs::perms::owner_write);
  } else if (row.broker == Broker::kFake) {
    fs::copy_file(LUMO_FAKE_BROKER, broker);
    std::ofstream(folder / "fake_broker_mode") << row.fakeMode;
  }
  void* loaded = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(loaded, nullptr) << dlerror();
  using Open = lumo_status (*)(lumo_media**);
  using Text = const char* (*)(lumo_status);
  using Detail = const char* (*)();
  const auto open = reinterpret_cast<Open>(dlsym(loaded, "lumo_open_instance"));
  const auto text = reinterpret_cast<Text>(dlsym(loaded, "lumo_status_text"));
  const auto lastDetail = reinterpret_cast<Detail>(dlsym(loaded, "lumo_last_error_detail"));
  ASSERT_NE(open, nullptr);
  ASSERT_NE(lastDetail, nullptr);
  // Not NULL before, so that the test sees the function clear it.
  static int notAHandle;
  lumo_media* media = reinterpret_cast<lumo_media*>(&notAHandle);
  std::string detail;
  const lumo_status status = OpenWithinGuard(open, media, detail, lastDetail);
  std::printf("%s: %s\n", text(status), detail.c_str());
  EXPECT_EQ(status, row.expected) << text(status);
  EXPECT_EQ(media, nullptr);
  EXPECT_NE(detail.find(row.detail), std::string::npos) << detail;
  EXPECT_NE(detail.find(broker.string()), std::string::npos) << detail;
  // A second try fails the same way, at once.
  EXPECT_EQ(open(&media), row.expected);
  dlclose(loaded);
  fs::remove_all(folder);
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
        Case{"EndsAfterWelcome", Broker::kFake, "exit-after-welcome", LUMO_ERROR_ENGINE_LOST, " exited with status 0"}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
