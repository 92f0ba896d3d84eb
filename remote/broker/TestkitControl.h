// The test kit's control of the stand-in engine, when the broker runs on the
// stand-in: lumo_sim_control, loaded from beside the broker on first use. With a
// real engine it is absent, and the test kit's operations answer -1.
#pragma once

#include <cstdint>

namespace tessaro::lumo::remote::broker {

// The functions of capi/testkit/SimControlC.h; null where the library lacks one.
struct SimControl {
  void (*reset)();
  std::int32_t (*take_trace)(char*, std::int32_t);
  std::int32_t (*set_result)(const char*, std::int32_t);
  std::int32_t (*set_list)(std::int32_t, const char* const*, const char* const*, std::int32_t);
  std::int32_t (*set_list_count)(std::int32_t, std::int32_t);
  std::int32_t (*set_null_list)(std::int32_t, std::int32_t);
  std::int32_t (*set_active_device)(std::int32_t, const char*);
  std::int32_t (*set_null_create)(std::int32_t);
  std::int32_t (*set_null_device_manager)(std::int32_t, std::int32_t);
  void (*set_behaviour)(std::int32_t);
  void (*stop_engine_threads)();
  std::int32_t (*format_pointer)(const void*, char*, std::int32_t);
  std::int32_t (*format_text)(const char*, std::int32_t, char*, std::int32_t);
  std::int32_t (*fire_event)(const char*);
};

// The control, or nullptr when no control library offering any of them is beside
// the broker.
const SimControl* TheSimControl();

}  // namespace tessaro::lumo::remote::broker
