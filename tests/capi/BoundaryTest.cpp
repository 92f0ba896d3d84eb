// No exception crosses the C interface, in either direction: one thrown by a
// host's callback (a host written in C++) drops that event only, and a failure
// inside the library comes back as a status.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "capi/lumo_media_c.h"
#include "capi/testkit/SimControlC.h"
#include "tests/support/AllocationFailure.h"

namespace {

class BoundaryTest : public ::testing::Test {
 protected:
  BoundaryTest() {
    simc_reset();
    lumo_uninit(media);
    lumo_init(media, "logs", -1, 1);
    simc_take_trace(nullptr, 0);
  }
  ~BoundaryTest() override { lumo_set_listener(media, nullptr, nullptr); }

  lumo_media* const media = lumo_create_instance();
};

int signals = 0;

TEST_F(BoundaryTest, CallbackThatThrowsDropsOnlyThatEvent) {
  lumo_event_table table{};
  table.size = sizeof table;
  table.on_value_event = [](void*, int32_t) { throw std::runtime_error("host failure"); };
  table.on_text_event = [](void*, const char*, int32_t) { throw 7; };
  table.on_signal_event_a = [](void*) { ++signals; };
  ASSERT_EQ(lumo_set_listener(media, &table, nullptr), LUMO_OK);

  EXPECT_EQ(simc_fire_event("ValueEvent"), 0);
  EXPECT_EQ(simc_fire_event("TextEvent"), 0);
  EXPECT_EQ(simc_fire_event("SignalEventA"), 0);

  EXPECT_EQ(signals, 1);
}

// Each thread has its own detail; a call that succeeds leaves it, one that fails
// replaces it.
TEST_F(BoundaryTest, DetailIsPerThreadAndOnlyFailuresChangeIt) {
  constexpr const char* kNullHandle =
      "the lumo_media handle is NULL; pass the handle that lumo_open_instance or lumo_create_instance gave";
  ASSERT_EQ(lumo_uninit(nullptr), LUMO_ERROR_NULL_ARGUMENT);
  EXPECT_STREQ(lumo_last_error_detail(), kNullHandle);
  std::string seenByOther;
  std::string otherOwn;
  std::thread other([&] {
    seenByOther = lumo_last_error_detail();
    EXPECT_EQ(lumo_dispatch_events(media, 0, 0, nullptr), LUMO_ERROR_INVALID_ARGUMENT);
    otherOwn = lumo_last_error_detail();
  });
  other.join();
  EXPECT_EQ(seenByOther, "");
  EXPECT_EQ(otherOwn, "lumo_dispatch_events: max_events is 0; pass 1 or more");
  EXPECT_EQ(lumo_set_video_profile(media, 2), LUMO_OK);
  EXPECT_STREQ(lumo_last_error_detail(), kNullHandle);
  EXPECT_EQ(lumo_dispatch_events(media, 1, -2, nullptr), LUMO_ERROR_INVALID_ARGUMENT);
  EXPECT_STREQ(lumo_last_error_detail(),
               "lumo_dispatch_events: timeout_ms is -2; pass 0 or more, or LUMO_WAIT_FOREVER (-1)");
}

#if !defined(_WIN32)
// Not on Windows: the executable's operator new does not reach the DLLs' allocations.
TEST_F(BoundaryTest, MemoryRunningOutInsideComesBackAsNoMemory) {
  lumo_list* list = nullptr;
  {
    const lumo_test::FailingAllocation failing(0);
    EXPECT_EQ(lumo_get_camera_devices(media, &list), LUMO_ERROR_NO_MEMORY);
  }
  EXPECT_EQ(list, nullptr);
  {
    const lumo_test::FailingAllocation failing(0);
    EXPECT_EQ(lumo_set_current_camera(media, "a camera whose name needs the heap", -1, nullptr), LUMO_ERROR_NO_MEMORY);
  }
  lumo_event_table table{};
  table.size = sizeof table;
  {
    const lumo_test::FailingAllocation failing(0);
    EXPECT_EQ(lumo_set_listener(media, &table, nullptr), LUMO_ERROR_NO_MEMORY);
  }

  // Nothing is left half done: the next calls work.
  EXPECT_EQ(lumo_get_camera_devices(media, &list), LUMO_OK);
  ASSERT_NE(list, nullptr);
  lumo_list_free(list);
  EXPECT_EQ(lumo_set_listener(media, &table, nullptr), LUMO_OK);
}
#endif

}  // namespace
