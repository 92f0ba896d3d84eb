// Recorded events turned back into listener calls: each argument read from its
// transcript form (transcript/TranscriptFormat.h) into storage that lives as long
// as the call, then the listener's operation called with it.
#include <memory>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/OwnRecords.h"
#include "transcript/Replay.h"
#include "transcript/TranscriptFormat.h"

namespace transcript {
namespace {

using OrvoRTCSdk::OrvoEngineEventListener;
using transcript::Value;
using Kind = transcript::Value::Kind;

bool ReadInt(const Value& value, long long& out) {
  if (value.kind != Kind::kInt && value.kind != Kind::kBool) {
    return false;
  }
  out = value.integer;
  return true;
}

// A text field: its characters kept, null kept as null.
struct Text {
  bool null = true;
  std::string characters;
  bool Read(const Value& value) {
    null = value.kind == Kind::kNull;
    characters = value.text;
    return null || value.kind == Kind::kText || value.kind == Kind::kBytes;
  }
  const char* Get() const { return null ? nullptr : characters.c_str(); }
};

// The named field of a record value, or null.
const Value* FieldOf(const Value& record, std::string_view name) {
  for (const transcript::Field& field : record.fields) {
    if (field.name == name) {
      return &field.value;
    }
  }
  return nullptr;
}

template <typename Word>
bool ReadWords(const Value* value, Word* words, std::size_t count) {
  if (value == nullptr || value->kind != Kind::kList || value->items.size() != count) {
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    long long word = 0;
    if (!ReadInt(value->items[i], word)) {
      return false;
    }
    words[i] = static_cast<Word>(word);
  }
  return true;
}

template <typename Number>
bool ReadField(const Value& record, std::string_view name, Number& out) {
  long long value = 0;
  const Value* field = FieldOf(record, name);
  if (field == nullptr || !ReadInt(*field, value)) {
    return false;
  }
  out = static_cast<Number>(value);
  return true;
}

// Storage of one argument of type T read from a value; Get() gives what the
// operation takes.
template <typename T>
struct Stored;

template <typename T>
requires std::is_integral_v<T> || std::is_enum_v<T>
struct Stored<T> {
  T value{};
  bool Read(const Value& v) {
    long long number = 0;
    if (!ReadInt(v, number)) {
      return false;
    }
    value = static_cast<T>(number);
    return true;
  }
  T Get() const { return value; }
};

template <>
struct Stored<const char*> {
  Text text;
  bool Read(const Value& v) { return text.Read(v) && v.kind != Kind::kBytes; }
  const char* Get() const { return text.Get(); }
};

template <>
struct Stored<void*> {
  void* pointer = nullptr;
  bool Read(const Value& v) {
    long long number = 0;
    if (v.kind == Kind::kNull) {
      return true;
    }
    if (!ReadInt(v, number)) {
      return false;
    }
    pointer = reinterpret_cast<void*>(static_cast<std::uintptr_t>(number));
    return true;
  }
  void* Get() const { return pointer; }
};

template <>
struct Stored<unsigned char*> {
  Text bytes;
  bool Read(const Value& v) { return bytes.Read(v) && v.kind != Kind::kText; }
  unsigned char* Get() { return bytes.null ? nullptr : reinterpret_cast<unsigned char*>(bytes.characters.data()); }
};

template <>
struct Stored<const OrvoRTCSdk::EngineEventEntry*> {
  bool null = true;
  std::vector<OrvoRTCSdk::EngineEventEntry> entries;
  bool Read(const Value& v) {
    null = v.kind == Kind::kNull;
    if (null) {
      return true;
    }
    if (v.kind != Kind::kList) {
      return false;
    }
    entries.reserve(v.items.size());
    for (const Value& item : v.items) {
      Text text;
      const Value* textField = FieldOf(item, "text");
      OrvoRTCSdk::EngineEventEntry entry{OrvoRTCSdk::String(), 0, {}, 0, 0};
      if (textField == nullptr || !text.Read(*textField) || !ReadField(item, "flag", entry.flag) ||
          !ReadField(item, "value1", entry.value1) || !ReadField(item, "value2", entry.value2)) {
        return false;
      }
      entry.text = OrvoRTCSdk::String(text.Get());
      entries.push_back(entry);
    }
    return true;
  }
  const OrvoRTCSdk::EngineEventEntry* Get() const { return null ? nullptr : entries.data(); }
};

template <>
struct Stored<OrvoRTCSdk::OrvoEngineStats> {
  OrvoRTCSdk::OrvoEngineStats stats{};
  bool Read(const Value& v) {
    return ReadField(v, "duration", stats.duration) && ReadField(v, "txBytes", stats.txBytes) &&
           ReadField(v, "rxBytes", stats.rxBytes) && ReadField(v, "users", stats.users);
  }
  OrvoRTCSdk::OrvoEngineStats& Get() { return stats; }
};

template <>
struct Stored<OrvoRTCSdk::OrvoEngineScreenShareInfo> {
  OrvoRTCSdk::OrvoEngineScreenShareInfo info{};
  bool Read(const Value& v) {
    return ReadField(v, "sourceId", info.sourceId) && ReadField(v, "width", info.width) &&
           ReadField(v, "height", info.height);
  }
  OrvoRTCSdk::OrvoEngineScreenShareInfo& Get() { return info; }
};

template <>
struct Stored<OrvoRTCSdk::OrvoEngineDeviceInfo> {
  Text id;
  Text name;
  OrvoRTCSdk::OrvoEngineDeviceInfo device{};
  bool Read(const Value& v) {
    const Value* idField = FieldOf(v, "deviceId");
    const Value* nameField = FieldOf(v, "deviceName");
    return idField != nullptr && nameField != nullptr && id.Read(*idField) && name.Read(*nameField);
  }
  OrvoRTCSdk::OrvoEngineDeviceInfo& Get() {
    device = {id.Get(), name.Get()};
    return device;
  }
};

template <>
struct Stored<OrvoRTCSdk::OrvoEngineMessage> {
  Text payload;
  OrvoRTCSdk::OrvoEngineMessage message{};
  bool Read(const Value& v) {
    const Value* field = FieldOf(v, "payload");
    return field != nullptr && payload.Read(*field) && ReadField(v, "length", message.length);
  }
  OrvoRTCSdk::OrvoEngineMessage& Get() {
    message.payload = payload.Get();
    return message;
  }
};

template <>
struct Stored<OrvoRTCSdk::OrvoEngineMessageResponse> {
  OrvoRTCSdk::OrvoEngineMessageResponse response{};
  bool Read(const Value& v) {
    return ReadField(v, "messageId", response.messageId) && ReadField(v, "result", response.result);
  }
  OrvoRTCSdk::OrvoEngineMessageResponse& Get() { return response; }
};

// Word records: [w1, w2, ...].
template <typename Record>
requires requires(Record r) { r.words; }
struct Stored<Record> {
  Record record{};
  bool Read(const Value& v) { return ReadWords(&v, record.words, std::size(record.words)); }
  Record& Get() { return record; }
};

// Text records: {text="..." values=[...]}.
template <typename Record>
requires requires(Record r) { r.values; }
struct Stored<Record> {
  Text text;
  Record record{};
  bool Read(const Value& v) {
    const Value* textField = FieldOf(v, "text");
    return textField != nullptr && text.Read(*textField) &&
           ReadWords(FieldOf(v, "values"), record.values, std::size(record.values));
  }
  Record& Get() {
    record.text = text.Get();
    return record;
  }
};

template <typename T>
using StoredFor = Stored<std::conditional_t<std::is_pointer_v<T>, T, std::remove_cvref_t<T>>>;

template <typename... Params>
std::variant<EventFire, std::string> Make(void (OrvoEngineEventListener::*member)(Params...),
                                          const transcript::ValueList& values) {
  if (values.size() != sizeof...(Params) &&
      values.size() != static_cast<std::size_t>(OrvoRTCSdk::KnownLeadingCount<Params...>())) {
    return "takes " + std::to_string(sizeof...(Params)) + " arguments, the line has " + std::to_string(values.size());
  }
  auto stored = std::make_shared<std::tuple<StoredFor<Params>...>>();
  std::size_t failed = 0;
  std::size_t index = 0;
  auto readOne = [&](auto& each) {
    if (failed == 0 && index < values.size() && !each.Read(values[index])) {
      failed = index + 1;
    }
    ++index;
  };
  std::apply([&](auto&... each) { (readOne(each), ...); }, *stored);
  if (failed != 0) {
    return "argument " + std::to_string(failed) + " cannot be read";
  }
  return EventFire([member, stored](OrvoEngineEventListener& listener) {
    std::apply([&](auto&... each) { (listener.*member)(each.Get()...); }, *stored);
  });
}

template <auto Member>
std::variant<EventFire, std::string> MakeFrom(const transcript::ValueList& values) {
  return Make(Member, values);
}

struct EventRow {
  std::string_view name;
  std::variant<EventFire, std::string> (*make)(const transcript::ValueList&);
};

using L = OrvoEngineEventListener;
constexpr EventRow kEvents[] = {
    {"OnJoinChannelResult", &MakeFrom<&L::OnJoinChannelResult>},
    {"OnLeaveChannelResult", &MakeFrom<&L::OnLeaveChannelResult>},
    {"OnIgnoredEventA", &MakeFrom<&L::OnIgnoredEventA>},
    {"OnTextValueEventB", &MakeFrom<&L::OnTextValueEventB>},
    {"OnAudioPublishStateChanged", &MakeFrom<&L::OnAudioPublishStateChanged>},
    {"OnVideoPublishStateChanged", &MakeFrom<&L::OnVideoPublishStateChanged>},
    {"OnDualStreamPublishStateChanged", &MakeFrom<&L::OnDualStreamPublishStateChanged>},
    {"OnScreenSharePublishStateChanged", &MakeFrom<&L::OnScreenSharePublishStateChanged>},
    {"OnScreenSharePublishStateChangedWithInfo", &MakeFrom<&L::OnScreenSharePublishStateChangedWithInfo>},
    {"OnTextTwoValuesEventA", &MakeFrom<&L::OnTextTwoValuesEventA>},
    {"OnAudioSubscribeStateChanged", &MakeFrom<&L::OnAudioSubscribeStateChanged>},
    {"OnVideoSubscribeStateChanged", &MakeFrom<&L::OnVideoSubscribeStateChanged>},
    {"OnScreenShareSubscribeStateChanged", &MakeFrom<&L::OnScreenShareSubscribeStateChanged>},
    {"OnSubscribeStreamTypeChanged", &MakeFrom<&L::OnSubscribeStreamTypeChanged>},
    {"OnTextTwoValuesEventB", &MakeFrom<&L::OnTextTwoValuesEventB>},
    {"OnValueEvent", &MakeFrom<&L::OnValueEvent>},
    {"OnValueTextEventA", &MakeFrom<&L::OnValueTextEventA>},
    {"OnValueTextEventB", &MakeFrom<&L::OnValueTextEventB>},
    {"OnSignalEventA", &MakeFrom<&L::OnSignalEventA>},
    {"OnSignalEventB", &MakeFrom<&L::OnSignalEventB>},
    {"OnTextFourValuesEvent", &MakeFrom<&L::OnTextFourValuesEvent>},
    {"OnThreeValuesEvent", &MakeFrom<&L::OnThreeValuesEvent>},
    {"OnFirstAudioPacketSend", &MakeFrom<&L::OnFirstAudioPacketSend>},
    {"OnFirstAudioPacketReceived", &MakeFrom<&L::OnFirstAudioPacketReceived>},
    {"OnFirstRemoteAudioDecoded", &MakeFrom<&L::OnFirstRemoteAudioDecoded>},
    {"OnFirstVideoPacketSend", &MakeFrom<&L::OnFirstVideoPacketSend>},
    {"OnFirstVideoPacketReceived", &MakeFrom<&L::OnFirstVideoPacketReceived>},
    {"OnFirstVideoFrameReceived", &MakeFrom<&L::OnFirstVideoFrameReceived>},
    {"OnSignalEventC", &MakeFrom<&L::OnSignalEventC>},
    {"OnSignalEventD", &MakeFrom<&L::OnSignalEventD>},
    {"OnSignalEventE", &MakeFrom<&L::OnSignalEventE>},
    {"OnTwoValuesEvent", &MakeFrom<&L::OnTwoValuesEvent>},
    {"OnUserValueEventA", &MakeFrom<&L::OnUserValueEventA>},
    {"OnUserValueEventB", &MakeFrom<&L::OnUserValueEventB>},
    {"OnUserVideoEnabled", &MakeFrom<&L::OnUserVideoEnabled>},
    {"OnUserAudioInterruptedBegin", &MakeFrom<&L::OnUserAudioInterruptedBegin>},
    {"OnUserAudioInterruptedEnded", &MakeFrom<&L::OnUserAudioInterruptedEnded>},
    {"OnRemoteAudioAccompanyStarted", &MakeFrom<&L::OnRemoteAudioAccompanyStarted>},
    {"OnRemoteAudioAccompanyFinished", &MakeFrom<&L::OnRemoteAudioAccompanyFinished>},
    {"OnUserWillResignActive", &MakeFrom<&L::OnUserWillResignActive>},
    {"OnUserWillBecomeActive", &MakeFrom<&L::OnUserWillBecomeActive>},
    {"OnUpdateRoleNotify", &MakeFrom<&L::OnUpdateRoleNotify>},
    {"OnEntryListEvent", &MakeFrom<&L::OnEntryListEvent>},
    {"OnTextEvent", &MakeFrom<&L::OnTextEvent>},
    {"OnAudioPlayingStateChanged", &MakeFrom<&L::OnAudioPlayingStateChanged>},
    {"OnAudioEffectFinished", &MakeFrom<&L::OnAudioEffectFinished>},
    {"OnLastmileDetectResultWithQuality", &MakeFrom<&L::OnLastmileDetectResultWithQuality>},
    {"OnAudioDeviceRecordLevel", &MakeFrom<&L::OnAudioDeviceRecordLevel>},
    {"OnAudioDevicePlayoutLevel", &MakeFrom<&L::OnAudioDevicePlayoutLevel>},
    {"OnAudioDevicePlayoutEnd", &MakeFrom<&L::OnAudioDevicePlayoutEnd>},
    {"OnMediaRecordEvent", &MakeFrom<&L::OnMediaRecordEvent>},
    {"OnRecordEventA", &MakeFrom<&L::OnRecordEventA>},
    {"OnRecordEventB", &MakeFrom<&L::OnRecordEventB>},
    {"OnTextRecordEventA", &MakeFrom<&L::OnTextRecordEventA>},
    {"OnRecordEventC", &MakeFrom<&L::OnRecordEventC>},
    {"OnTextRecordEventB", &MakeFrom<&L::OnTextRecordEventB>},
    {"OnStartLiveStreamingResult", &MakeFrom<&L::OnStartLiveStreamingResult>},
    {"OnMediaExtensionMsgReceived", &MakeFrom<&L::OnMediaExtensionMsgReceived>},
    {"OnIgnoredEventB", &MakeFrom<&L::OnIgnoredEventB>},
    {"OnVideoDeviceStateChanged", &MakeFrom<&L::OnVideoDeviceStateChanged>},
    {"OnDownlinkMessageNotify", &MakeFrom<&L::OnDownlinkMessageNotify>},
    {"OnUplinkMessageResponse", &MakeFrom<&L::OnUplinkMessageResponse>},
    {"OnResolutionChange", &MakeFrom<&L::OnResolutionChange>},
    {"OnSnapshotComplete", &MakeFrom<&L::OnSnapshotComplete>},
    {"OnTextTwoValuesEventC", &MakeFrom<&L::OnTextTwoValuesEventC>},
    {"OnTextValueEventA", &MakeFrom<&L::OnTextValueEventA>},
    {"OnChannelRelayStateChanged", &MakeFrom<&L::OnChannelRelayStateChanged>},
    {"OnChannelRelayEvent", &MakeFrom<&L::OnChannelRelayEvent>},
    {"OnRemoteVideoChanged", &MakeFrom<&L::OnRemoteVideoChanged>},
};
static_assert(std::size(kEvents) == 69, "every callback of the listener base");

}  // namespace

std::variant<EventFire, std::string> MakeEvent(std::string_view operation, std::string_view arguments) {
  for (const EventRow& row : kEvents) {
    if (row.name == operation) {
      auto values = transcript::ParseValues(arguments);
      if (auto* error = std::get_if<std::string>(&values)) {
        return *error;
      }
      return row.make(std::get<transcript::ValueList>(values));
    }
  }
  return "no listener callback is named " + std::string(operation);
}

}  // namespace transcript
