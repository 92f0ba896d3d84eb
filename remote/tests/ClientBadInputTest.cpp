// What the client answers when its broker cannot serve: each case copies
// lumo_media_remote into a folder of its own beside a broker that is missing,
// not executable, or a fake that breaks the protocol in one way (or never
// answers), loads that copy and opens the instance. Each gives its status, no handle and no crash.
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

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
};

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
  const auto open = reinterpret_cast<Open>(dlsym(loaded, "lumo_open_instance"));
  const auto text = reinterpret_cast<Text>(dlsym(loaded, "lumo_status_text"));
  ASSERT_NE(open, nullptr);
  // Not NULL before, so that the test sees the function clear it.
  static int notAHandle;
  lumo_media* media = reinterpret_cast<lumo_media*>(&notAHandle);
  const lumo_status status = open(&media);
  EXPECT_EQ(status, row.expected) << text(status);
  EXPECT_EQ(media, nullptr);
  // A second try fails the same way, at once.
  EXPECT_EQ(open(&media), row.expected);
  dlclose(loaded);
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Brokers, ClientBadInputTest,
    testing::Values(Case{"Missing", Broker::kMissing, "", LUMO_ERROR_BROKER_START},
                    Case{"NotExecutable", Broker::kNotExecutable, "", LUMO_ERROR_BROKER_START},
                    Case{"OtherVersion", Broker::kFake, "other-version", LUMO_ERROR_PROTOCOL},
                    Case{"TruncatedWelcome", Broker::kFake, "truncated-welcome", LUMO_ERROR_PROTOCOL},
                    Case{"OversizedWelcome", Broker::kFake, "oversized-welcome", LUMO_ERROR_PROTOCOL},
                    Case{"EndsBeforeWelcome", Broker::kFake, "", LUMO_ERROR_BROKER_START},
                    // Comes back once the client's bounded wait for the Welcome ends.
                    Case{"NeverAnswers", Broker::kFake, "silent", LUMO_ERROR_BROKER_START},
                    Case{"MalformedAnswer", Broker::kFake, "malformed-answer", LUMO_ERROR_PROTOCOL},
                    Case{"OversizedAnswer", Broker::kFake, "oversized-answer", LUMO_ERROR_PROTOCOL},
                    Case{"TruncatedAnswer", Broker::kFake, "truncated-answer", LUMO_ERROR_PROTOCOL},
                    Case{"EndsAfterWelcome", Broker::kFake, "exit-after-welcome", LUMO_ERROR_ENGINE_LOST}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
