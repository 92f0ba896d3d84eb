// No exception crosses the C interface, in either direction: one thrown by a
// host's callback (a host written in C++) drops that event only, and a failure
// inside the library comes back as a status.
#include <gtest/gtest.h>

#include <stdexcept>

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
