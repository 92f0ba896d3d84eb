#include "capi/testkit/SimControlC.h"

#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "simengine/SimControl.h"

namespace {

using Engine = OrvoRTCSdk::OrvoEngineEventListener;

simengine::ListKind KindOf(int32_t kind) { return static_cast<simengine::ListKind>(kind); }

// A list kind, and one that has an active device.
bool IsListKind(int32_t kind) { return kind >= SIMC_RECORDING && kind <= SIMC_SCREEN_SOURCES; }
bool IsDeviceKind(int32_t kind) { return kind >= SIMC_RECORDING && kind <= SIMC_CAMERA; }

// The status of a buffer for a text out: SIMC_OK when usable.
int32_t CheckBuffer(const char* buffer, int32_t capacity) {
  if (capacity < 0) {
    return SIMC_ERROR_INVALID_ARGUMENT;
  }
  return buffer == nullptr && capacity > 0 ? SIMC_ERROR_NULL_ARGUMENT : SIMC_OK;
}

// Runs `operation` (answering an int32_t) with no exception leaving: memory
// running out, or any other failure of the stand-in, is SIMC_ERROR_INTERNAL.
template <typename Operation>
int32_t Guarded(Operation&& operation) noexcept {
  try {
    return operation();
  } catch (...) {
    return SIMC_ERROR_INTERNAL;
  }
}

// Runs `operation` (answering nothing), then SIMC_OK.
template <typename Operation>
int32_t Done(Operation&& operation) noexcept {
  return Guarded([&] {
    operation();
    return int32_t{SIMC_OK};
  });
}

// The C interface's text-out rule, the buffer checked first.
int32_t Write(const std::string& text, char* buffer, int32_t capacity) {
  if (const int32_t status = CheckBuffer(buffer, capacity); status != SIMC_OK) {
    return status;
  }
  const auto length = static_cast<int32_t>(text.size());
  if (length < capacity) {
    std::memcpy(buffer, text.c_str(), text.size() + 1);
  } else if (capacity > 0) {
    buffer[0] = '\0';
  }
  return length;
}

// The items of simc_set_list, or a status for a bad argument.
int32_t ReadItems(const char* const* firsts, const char* const* seconds, int32_t count,
                  std::vector<std::pair<std::string, std::string>>& items) {
  if (count < 0) {
    return SIMC_ERROR_INVALID_ARGUMENT;
  }
  if (count > 0 && (firsts == nullptr || seconds == nullptr)) {
    return SIMC_ERROR_NULL_ARGUMENT;
  }
  items.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    if (firsts[i] == nullptr || seconds[i] == nullptr) {
      return SIMC_ERROR_NULL_ARGUMENT;
    }
    items.emplace_back(firsts[i], seconds[i]);
  }
  return SIMC_OK;
}

// One sample of every relayed engine callback. Every number is distinct, and the
// texts carry bytes above 127, so that a swapped or misrouted argument shows.
const std::map<std::string, void (*)(Engine&)>& SampleEvents() {
  using namespace OrvoRTCSdk;
  static const std::map<std::string, void (*)(Engine&)> events = {
      {"JoinChannelResult", [](Engine& e) { e.OnJoinChannelResult(-1, "room\xe9", 7); }},
      {"TextValueEventB", [](Engine& e) { e.OnTextValueEventB("tvb", -31); }},
      {"ScreenSharePublishStateChanged",
       [](Engine& e) {
         e.OnScreenSharePublishStateChanged(OrvoEnginePublishState{1}, OrvoEnginePublishState{3}, 250, "share\xff");
       }},
      {"TextTwoValuesEventA", [](Engine& e) { e.OnTextTwoValuesEventA("t2a", 51, -52); }},
      {"TextTwoValuesEventB", [](Engine& e) { e.OnTextTwoValuesEventB(nullptr, 71, 72); }},
      {"ValueEvent", [](Engine& e) { e.OnValueEvent(-81); }},
      {"ValueTextEventA", [](Engine& e) { e.OnValueTextEventA(91, "vta\x80"); }},
      {"ValueTextEventB", [](Engine& e) { e.OnValueTextEventB(-101, nullptr); }},
      {"SignalEventA", [](Engine& e) { e.OnSignalEventA(); }},
      {"SignalEventB", [](Engine& e) { e.OnSignalEventB(); }},
      {"TextFourValuesEvent", [](Engine& e) { e.OnTextFourValuesEvent("four", 131, -132, 133, 134); }},
      {"ThreeValuesEvent", [](Engine& e) { e.OnThreeValuesEvent(141, 142, -143); }},
      {"SignalEventC", [](Engine& e) { e.OnSignalEventC(); }},
      {"SignalEventD", [](Engine& e) { e.OnSignalEventD(); }},
      {"SignalEventE", [](Engine& e) { e.OnSignalEventE(); }},
      {"TwoValuesEvent", [](Engine& e) { e.OnTwoValuesEvent(-181, 182); }},
      {"UserValueEventA", [](Engine& e) { e.OnUserValueEventA("user\xc3\xa4", 191); }},
      {"UserValueEventB", [](Engine& e) { e.OnUserValueEventB("userB", -201); }},
      {"EntryListEvent",
       [](Engine& e) {
         const EngineEventEntry entries[] = {{String("e1"), 1, {}, 211, -212}, {String("e2\xfe"), 0, {}, -213, 214}};
         e.OnEntryListEvent(entries, 2, 215);
       }},
      {"EmptyEntryListEvent", [](Engine& e) { e.OnEntryListEvent(nullptr, 0, 216); }},
      {"TextEvent", [](Engine& e) { e.OnTextEvent("text\xc0"); }},
      {"RecordEventA",
       [](Engine& e) {
         EngineEventRecordA record{};
         for (int k = 0; k < 30; ++k) {
           record.words[k] = 231 + k;
         }
         e.OnRecordEventA(record);
       }},
      {"RecordEventB",
       [](Engine& e) {
         e.OnRecordEventB(EngineEventRecordB{{-271, 272, 273, 274}});
       }},
      {"TextRecordEventA",
       [](Engine& e) {
         e.OnTextRecordEventA(EngineTextEventRecordA{"tra", {1, 2, 3, 4, 5, 6}});
       }},
      {"RecordEventC",
       [](Engine& e) {
         e.OnRecordEventC(EngineEventRecordC{{291, 292, -293, 294, 295}});
       }},
      {"TextRecordEventB",
       [](Engine& e) {
         e.OnTextRecordEventB(EngineTextEventRecordB{"trb\xaa", {1, 2, 3, 4, 5, 6, 7}});
       }},
      {"TextTwoValuesEventC", [](Engine& e) { e.OnTextTwoValuesEventC("t2c", -321, 322); }},
      {"TextValueEventA", [](Engine& e) { e.OnTextValueEventA("tva", 331); }},
      {"IgnoredEventA", [](Engine& e) { e.OnIgnoredEventA(21, 22); }},
  };
  return events;
}

}  // namespace

extern "C" {

void simc_reset(void) {
  Done([] { simengine::Reset(); });
}

int32_t simc_take_trace(char* buffer, int32_t capacity) {
  return Guarded([&] {
    if (const int32_t status = CheckBuffer(buffer, capacity); status != SIMC_OK) {
      return status;
    }
    std::string text;
    for (const std::string& line : simengine::Trace()) {
      text += line + '\n';
    }
    const int32_t length = Write(text, buffer, capacity);
    if (length < capacity) {
      simengine::TakeTrace();
    }
    return length;
  });
}

int32_t simc_set_result(const char* operation, int32_t result) {
  if (operation == nullptr) {
    return SIMC_ERROR_NULL_ARGUMENT;
  }
  return Guarded([&] {
    try {
      simengine::SetResult(operation, result);
    } catch (const std::invalid_argument&) {
      return int32_t{SIMC_ERROR_UNKNOWN};  // no engine operation of that name
    }
    return int32_t{SIMC_OK};
  });
}

int32_t simc_set_list(int32_t kind, const char* const* firsts, const char* const* seconds, int32_t count) {
  if (!IsListKind(kind)) {
    return SIMC_ERROR_INVALID_ARGUMENT;
  }
  return Guarded([&] {
    std::vector<std::pair<std::string, std::string>> items;
    const int32_t status = ReadItems(firsts, seconds, count, items);
    if (status == SIMC_OK) {
      simengine::SetList(KindOf(kind), std::move(items));
    }
    return status;
  });
}

int32_t simc_set_list_count(int32_t kind, int32_t count) {
  if (!IsListKind(kind)) {
    return SIMC_ERROR_INVALID_ARGUMENT;
  }
  return Done([&] { simengine::SetListCount(KindOf(kind), count); });
}

int32_t simc_set_null_list(int32_t kind, int32_t null_list) {
  if (!IsListKind(kind)) {
    return SIMC_ERROR_INVALID_ARGUMENT;
  }
  return Done([&] { simengine::SetNullList(KindOf(kind), null_list != 0); });
}

int32_t simc_set_active_device(int32_t kind, const char* text) {
  if (!IsDeviceKind(kind)) {
    return SIMC_ERROR_INVALID_ARGUMENT;
  }
  if (text == nullptr) {
    return SIMC_ERROR_NULL_ARGUMENT;
  }
  return Done([&] { simengine::SetActiveDevice(KindOf(kind), text); });
}

int32_t simc_set_null_create(int32_t null_create) {
  return Done([&] { simengine::SetNullCreate(null_create != 0); });
}

int32_t simc_set_null_device_manager(int32_t kind, int32_t null_manager) {
  if (kind != 0 && kind != 1) {
    return SIMC_ERROR_INVALID_ARGUMENT;
  }
  return Done([&] { simengine::SetNullDeviceManager(kind, null_manager != 0); });
}

void simc_set_behaviour(int32_t on) {
  Done([&] { simengine::SetBehaviour(on != 0); });
}

void simc_stop_engine_threads(void) {
  Done([] { simengine::StopEngineThreads(); });
}

int32_t simc_format_pointer(const void* pointer, char* buffer, int32_t capacity) {
  return Guarded([&] { return Write(simengine::FormatPointer(pointer), buffer, capacity); });
}

int32_t simc_format_text(const char* text, int32_t length, char* buffer, int32_t capacity) {
  if (text == nullptr) {
    return SIMC_ERROR_NULL_ARGUMENT;
  }
  if (length < -1) {
    return SIMC_ERROR_INVALID_ARGUMENT;
  }
  return Guarded([&] {
    if (const int32_t status = CheckBuffer(buffer, capacity); status != SIMC_OK) {
      return status;
    }
    const std::string copy = length < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(length));
    return Write(simengine::FormatText(copy.c_str()), buffer, capacity);
  });
}

int32_t simc_fire_event(const char* name) {
  if (name == nullptr) {
    return SIMC_ERROR_NULL_ARGUMENT;
  }
  return Guarded([&] {
    const auto found = SampleEvents().find(name);
    Engine* const listener = simengine::LastListener();
    if (found == SampleEvents().end() || listener == nullptr) {
      return int32_t{SIMC_ERROR_UNKNOWN};
    }
    found->second(*listener);
    return int32_t{SIMC_OK};
  });
}

}  // extern "C"
