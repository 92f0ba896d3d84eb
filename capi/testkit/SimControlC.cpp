#include "capi/testkit/SimControlC.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "simengine/SimControl.h"

namespace {

using Engine = OrvoRTCSdk::OrvoEngineEventListener;

simengine::ListKind KindOf(int32_t kind) { return static_cast<simengine::ListKind>(kind); }

// The C interface's text-out rule.
int32_t Write(const std::string& text, char* buffer, int32_t capacity) {
  const auto length = static_cast<int32_t>(text.size());
  if (length < capacity) {
    std::memcpy(buffer, text.c_str(), text.size() + 1);
  } else if (capacity > 0) {
    buffer[0] = '\0';
  }
  return length;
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

void simc_reset(void) { simengine::Reset(); }

int32_t simc_take_trace(char* buffer, int32_t capacity) {
  std::string text;
  for (const std::string& line : simengine::Trace()) {
    text += line + '\n';
  }
  const int32_t length = Write(text, buffer, capacity);
  if (length < capacity) {
    simengine::TakeTrace();
  }
  return length;
}

void simc_set_result(const char* operation, int32_t result) { simengine::SetResult(operation, result); }

int32_t simc_set_hang(const char* operation) {
  try {
    if (operation == nullptr) {
      return -1;
    }
    simengine::SetHang(operation);
    return 0;
  } catch (...) {
    return -1;
  }
}

void simc_set_list(int32_t kind, const char* const* firsts, const char* const* seconds, int32_t count) {
  std::vector<std::pair<std::string, std::string>> items;
  items.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
  for (int32_t i = 0; i < count; ++i) {
    items.emplace_back(firsts[i], seconds[i]);
  }
  simengine::SetList(KindOf(kind), std::move(items));
}

void simc_set_list_count(int32_t kind, int32_t count) { simengine::SetListCount(KindOf(kind), count); }

void simc_set_null_list(int32_t kind, int32_t null_list) { simengine::SetNullList(KindOf(kind), null_list != 0); }

void simc_set_active_device(int32_t kind, const char* text) { simengine::SetActiveDevice(KindOf(kind), text); }

void simc_set_null_create(int32_t null_create) { simengine::SetNullCreate(null_create != 0); }

void simc_set_null_device_manager(int32_t kind, int32_t null_manager) {
  simengine::SetNullDeviceManager(kind, null_manager != 0);
}

void simc_set_behaviour(int32_t on) { simengine::SetBehaviour(on != 0); }

void simc_stop_engine_threads(void) { simengine::StopEngineThreads(); }

int32_t simc_format_pointer(const void* pointer, char* buffer, int32_t capacity) {
  return Write(simengine::FormatPointer(pointer), buffer, capacity);
}

int32_t simc_format_text(const char* text, int32_t length, char* buffer, int32_t capacity) {
  const std::string copy = length < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(length));
  return Write(simengine::FormatText(copy.c_str()), buffer, capacity);
}

int32_t simc_fire_event(const char* name) {
  const auto found = SampleEvents().find(name);
  Engine* const listener = simengine::LastListener();
  if (found == SampleEvents().end() || listener == nullptr) {
    return -1;
  }
  found->second(*listener);
  return 0;
}

}  // extern "C"
