// Large texts and lists through the broker: up to the channel's limit they work
// as in process; past it the call returns LUMO_ERROR_TOO_LARGE with its detail,
// and the session goes on with the same broker. A text out is never cut.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capi/lumo_media_c.h"
#include "remote/testkit/SimControlRemote.h"

namespace {

constexpr std::int32_t kMiB = 1 << 20;
// What one brokered call carries at most, as docs/broker.md gives it.
constexpr std::int32_t kChannelLimit = 64 * kMiB;

std::string Text(std::int32_t bytes) { return std::string(static_cast<std::size_t>(bytes), 'u'); }

lumo_status RemoteView(lumo_media* media, std::int32_t bytes) {
  const std::string user = Text(bytes);
  static int view;
  return lumo_set_remote_view(media, user.data(), static_cast<std::int32_t>(user.size()), &view);
}

// A join whose six texts take `bytes` each.
lumo_status Join(lumo_media* media, std::int32_t bytes) {
  const std::string text = Text(bytes);
  const lumo_text in{text.data(), static_cast<std::int32_t>(text.size())};
  lumo_join_info info{};
  info.size = sizeof info;
  info.text_a = info.text_b = info.text_c = info.text_d = info.text_e = info.list_item = in;
  return lumo_join_channel(media, &info);
}

// The recording devices, `count` of them named by their number.
lumo_status DeviceList(lumo_media* media, std::int32_t count) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    names.push_back("device " + std::to_string(i));
  }
  std::vector<const char*> texts;
  texts.reserve(names.size());
  for (const std::string& name : names) {
    texts.push_back(name.c_str());
  }
  simc_set_list(SIMC_RECORDING, texts.data(), texts.data(), count);
  lumo_list* list = nullptr;
  const lumo_status status = lumo_get_recording_devices(media, &list);
  if (status == LUMO_OK) {
    EXPECT_EQ(list->count, count);
    EXPECT_STREQ(list->items[count - 1].second, names.back().c_str());
  }
  lumo_list_free(list);
  return status;
}

// A list of `count` empty entries, past the channel's limit from 1,100,000 on.
lumo_status EmptyEntries(lumo_media* media, std::int32_t count) {
  simc_set_list(SIMC_RECORDING, nullptr, nullptr, 0);
  simc_set_list_count(SIMC_RECORDING, count);
  lumo_list* list = reinterpret_cast<lumo_list*>(&count);
  const lumo_status status = lumo_get_recording_devices(media, &list);

  EXPECT_EQ(list == nullptr, status != LUMO_OK);
  lumo_list_free(list);
  return status;
}

// The current device, `bytes` long, read into a buffer of `capacity`: its
// length, and the whole text in the buffer where it fits, else the empty text.
lumo_status CurrentDevice(lumo_media* media, std::int32_t bytes, std::int32_t capacity) {
  const std::string device = Text(bytes);
  simc_set_active_device(SIMC_RECORDING, device.c_str());
  std::vector<char> buffer(static_cast<std::size_t>(capacity), 'x');
  const std::int32_t length = lumo_get_current_recording_device(media, buffer.data(), capacity);
  if (length >= 0) {
    EXPECT_EQ(length, bytes);
    // Compared apart: a failure prints the lengths, not megabytes of text.
    const std::string held(buffer.data());
    EXPECT_EQ(held.size(), length < capacity ? device.size() : 0);
    EXPECT_TRUE(held == (length < capacity ? device : std::string()));
  }
  return length;
}

struct Case {
  const char* name;
  std::function<lumo_status(lumo_media*)> call;
  lumo_status expected;
};

class BrokerLimitsTest : public testing::TestWithParam<Case> {};

TEST_P(BrokerLimitsTest, WorksUpToTheLimitAndPastItTheSessionGoesOn) {
  lumo_media* media = nullptr;
  ASSERT_EQ(lumo_open_instance(&media), LUMO_OK);
  ASSERT_EQ(lumo_init(media, "logs", -1, 1), LUMO_OK);
  const std::int32_t broker = simc_broker_process_id();
  EXPECT_EQ(GetParam().call(media), GetParam().expected);
  if (GetParam().expected == LUMO_ERROR_TOO_LARGE) {
    EXPECT_NE(std::strstr(lumo_last_error_detail(), "64 MiB"), nullptr) << lumo_last_error_detail();
  }
  std::int32_t level = 0;
  EXPECT_EQ(lumo_get_recording_level(media, &level), LUMO_OK);
  EXPECT_EQ(simc_broker_process_id(), broker);
  simc_reset();
}

INSTANTIATE_TEST_SUITE_P(
    LargeCalls, BrokerLimitsTest,
    testing::Values(
        Case{"RemoteView9MiB", [](lumo_media* m) { return RemoteView(m, 9 * kMiB); }, LUMO_OK},
        Case{"RemoteView16MiB", [](lumo_media* m) { return RemoteView(m, 16 * kMiB); }, LUMO_OK},
        Case{"RemoteViewPastTheLimit", [](lumo_media* m) { return RemoteView(m, kChannelLimit); },
             LUMO_ERROR_TOO_LARGE},
        Case{"Join9MiB", [](lumo_media* m) { return Join(m, 9 * kMiB / 6); }, LUMO_OK},
        Case{"JoinPastTheLimit", [](lumo_media* m) { return Join(m, 11 * kMiB); }, LUMO_ERROR_TOO_LARGE},
        Case{"List300000Devices", [](lumo_media* m) { return DeviceList(m, 300000); }, LUMO_OK},
        Case{"ListPastTheLimit", [](lumo_media* m) { return EmptyEntries(m, 1100000); }, LUMO_ERROR_TOO_LARGE},
        Case{"Device6MiBFits", [](lumo_media* m) { return CurrentDevice(m, 6 * kMiB, 6 * kMiB + 1); }, 6 * kMiB},
        Case{"Device6MiBDoesNotFit", [](lumo_media* m) { return CurrentDevice(m, 6 * kMiB, 6 * kMiB); }, 6 * kMiB},
        Case{"DevicePastTheLimit", [](lumo_media* m) { return CurrentDevice(m, kChannelLimit - 200, kChannelLimit); },
             LUMO_ERROR_TOO_LARGE}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
