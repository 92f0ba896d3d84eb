// lumo_sim_control_remote: the test kit's C control of the stand-in engine
// (capi/testkit/SimControlC.h), reaching the stand-in inside the broker of the
// latest lumo_media_remote session. Tests and hosts load it in place of
// lumo_sim_control, as they load lumo_media_remote in place of lumo_media_c.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "capi/testkit/SimControlC.h"
#include "remote/Operations.h"
#include "remote/client/TestkitLink.h"
#include "remote/testkit/SimControlRemote.h"

using tessaro::lumo::remote::Operation;

namespace {

// The arrays behind both lists live until the caller's full expression ends, so the pointers taken
// here hold for the whole call.
std::int32_t Run(Operation operation, std::initializer_list<std::int64_t> ints,
                 std::initializer_list<lumo_text> texts = {}, char* buffer = nullptr, std::int32_t capacity = 0) {
  return lumo_remote_testkit_call(static_cast<std::uint16_t>(operation), ints.begin(),
                                  static_cast<std::int32_t>(ints.size()), texts.begin(),
                                  static_cast<std::int32_t>(texts.size()), buffer, capacity);
}

// Keeps the caller's pointer without copying, so the characters must outlive the call that uses
// the result.
lumo_text Text(const char* text, std::int32_t length = -1) { return {text, length}; }

// A text out of the test kit: its answer is its length, or the status of a bad argument;
// nothing (the empty text) without a broker or a test kit.
std::int32_t KitText(std::int32_t length, char* buffer, std::int32_t capacity) {
  // Only this status becomes 0; any other answer reaches the caller unchanged, so a bad argument
  // stays distinct from an empty text.
  if (length == SIMC_ERROR_UNKNOWN) {
    if (buffer != nullptr && capacity > 0) {
      buffer[0] = '\0';
    }
    return 0;
  }
  return length;
}

}  // namespace

extern "C" {

void simc_reset(void) { Run(Operation::kSimReset, {}); }

int32_t simc_take_trace(char* buffer, int32_t capacity) {
  // The buffer's address means nothing in the broker's process, so only its presence crosses, as 1
  // or 0, beside the capacity: a 64-byte buffer sends {1, 64}, a null one with capacity 0 sends
  // {0, 0}. The text is written into the buffer on this side.
  return KitText(Run(Operation::kSimTakeTrace, {buffer != nullptr ? 1 : 0, capacity}, {}, buffer, capacity), buffer,
                 capacity);
}

int32_t simc_set_result(const char* operation, int32_t result) {
  return Run(Operation::kSimSetResult, {result}, {Text(operation)});
}

int32_t simc_set_hang(const char* operation) { return Run(Operation::kSimSetHang, {}, {Text(operation)}); }

int32_t simc_set_list(int32_t kind, const char* const* firsts, const char* const* seconds, int32_t count) {
  // Refused before the count sizes the vector or bounds the loops.
  if (count < 0) {
    return SIMC_ERROR_INVALID_ARGUMENT;
  }
  // Null arrays pass when the count is 0, as nothing is read from them then.
  if (count > 0 && (firsts == nullptr || seconds == nullptr)) {
    return SIMC_ERROR_NULL_ARGUMENT;
  }
  std::vector<lumo_text> texts;
  texts.reserve(static_cast<std::size_t>(count > 0 ? 2 * count : 0));
  // All firsts go before all seconds, so pair i sits at i and count + i: a count of 2 sends first
  // 0, first 1, second 0, second 1.
  for (int32_t i = 0; i < count; ++i) {
    texts.push_back(Text(firsts[i]));
  }
  for (int32_t i = 0; i < count; ++i) {
    texts.push_back(Text(seconds[i]));
  }
  // The last two flags keep a null array distinct from an empty one, which the texts alone cannot
  // show when the count is 0.
  const std::int64_t ints[] = {kind, count, firsts != nullptr ? 1 : 0, seconds != nullptr ? 1 : 0};
  // Bypasses Run because the number of texts is known only at run time, which an initializer list
  // cannot hold.
  return lumo_remote_testkit_call(static_cast<std::uint16_t>(Operation::kSimSetList), ints, 4, texts.data(),
                                  static_cast<std::int32_t>(texts.size()), nullptr, 0);
}

int32_t simc_set_list_count(int32_t kind, int32_t count) { return Run(Operation::kSimSetListCount, {kind, count}); }

int32_t simc_set_null_list(int32_t kind, int32_t null_list) {
  return Run(Operation::kSimSetNullList, {kind, null_list});
}

int32_t simc_set_active_device(int32_t kind, const char* text) {
  return Run(Operation::kSimSetActiveDevice, {kind}, {Text(text)});
}

int32_t simc_set_null_create(int32_t null_create) { return Run(Operation::kSimSetNullCreate, {null_create}); }

int32_t simc_set_null_device_manager(int32_t kind, int32_t null_manager) {
  return Run(Operation::kSimSetNullDeviceManager, {kind, null_manager});
}

void simc_set_behaviour(int32_t on) { Run(Operation::kSimSetBehaviour, {on}); }

void simc_stop_engine_threads(void) { Run(Operation::kSimStopEngineThreads, {}); }

int32_t simc_format_pointer(const void* pointer, char* buffer, int32_t capacity) {
  // Going through uintptr_t widens a 32-bit address without its sign: 0x80000000 is sent as
  // 2147483648, not as a negative number.
  const auto value = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(pointer));
  return KitText(Run(Operation::kSimFormatPointer, {value, buffer != nullptr ? 1 : 0, capacity}, {}, buffer, capacity),
                 buffer, capacity);
}

int32_t simc_format_text(const char* text, int32_t length, char* buffer, int32_t capacity) {
  return KitText(
      Run(Operation::kSimFormatText, {buffer != nullptr ? 1 : 0, capacity}, {Text(text, length)}, buffer, capacity),
      buffer, capacity);
}

int32_t simc_fire_event(const char* name) { return Run(Operation::kSimFireEvent, {}, {Text(name)}); }

int32_t simc_fire_events(const char* name, int32_t count) {
  return Run(Operation::kSimFireEvents, {count}, {Text(name)});
}

int32_t simc_post_events(const char* const* names, int32_t names_count, int32_t count) {
  if (names == nullptr || names_count < 1) {
    return -1;
  }
  std::vector<lumo_text> texts;
  for (int32_t i = 0; i < names_count; ++i) {
    // One null name refuses the whole request before anything is sent, so no event of a partly
    // valid list fires.
    if (names[i] == nullptr) {
      return -1;
    }
    texts.push_back(Text(names[i]));
  }
  // The number of events is separate from the number of names: two names with a count of 5 fire
  // the first, second, first, second, first.
  const std::int64_t ints[] = {count};
  return lumo_remote_testkit_call(static_cast<std::uint16_t>(Operation::kSimPostEvents), ints, 1, texts.data(),
                                  names_count, nullptr, 0);
}

int32_t simc_posted_events(void) { return Run(Operation::kSimPostedEvents, {}); }

int32_t simc_broker_process_id(void) { return Run(Operation::kBrokerProcessId, {}); }

}  // extern "C"
