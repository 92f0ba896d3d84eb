// The transcript's line format, shared by the tap (tap/), which writes it, and the
// stand-in's replay (transcript/Replay.h), which reads it.
//
// A transcript starts with a header line and then holds one line per engine call
// and per event:
//   # lumo-tap transcript 1 texts=hashed
//   1520 t1 OrvoEngine::Create("{}") -> engine1
//   1544 t1 engine1.QueryDeviceManager(0) -> audio1 = 0
//   1602 t1 engine1.EnterChannel({textB=#5:0f1e2d3c ...}, "room") = 0
//   1710 t2 listener1.OnJoinChannelResult(0, "room", 0)
//   1712 t2 OrvoEngineEventListener::OnTextEvent("x")
// Each line: microseconds since the tap was loaded, the thread (t1 is the first
// thread seen), then the call as the stand-in's trace writes it (simengine/
// SimControl.h), then " = " and the answer for calls that answer a value: an
// integer, a text, or an item as {"first", "second"}. `listenerN` is the listener
// registered on engineN, receiving an event; `OrvoEngineEventListener::` lines are
// the listener base's own operations. Lines starting with "!! " are the tap's notes
// (dropped lines, a missing vendor library); "# " lines are comments.
//
// Join-record texts are written as "#<length>:<8 hex digits of FNV-1a>" unless the
// header says texts=clear; the channel is always written as given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/OrvoTypes.h"

namespace transcript {

inline constexpr int kFormatVersion = 1;
inline constexpr std::string_view kHeaderPrefix = "# lumo-tap transcript ";

// The header line (without its newline) for texts in the clear or hashed.
std::string Header(bool clearTexts);

// A join-record text as recorded: quoted when clear, "#<length>:<hash>" otherwise.
std::string JoinText(const char* text, bool clearTexts);
// The join record as the stand-in decodes it, its texts written by JoinText.
std::string DecodeJoin(const OrvoRTCSdk::EngineJoinInfo& info, bool clearTexts);

// A line being built in fixed storage: building one allocates nothing. Text past
// the capacity is cut and the line marked cut().
class LineBuilder {
 public:
  static constexpr std::size_t kCapacity = 4096;

  // Inline: an event's line is many short pieces.
  LineBuilder& Add(std::string_view text) {
    const std::size_t room = kCapacity - size_;
    const std::size_t taken = text.size() < room ? text.size() : room;
    for (std::size_t i = 0; i < taken; ++i) {
      text_[size_ + i] = text[i];
    }
    size_ += taken;
    cut_ = cut_ || taken < text.size();
    return *this;
  }
  LineBuilder& Add(char c) {
    if (size_ < kCapacity) {
      text_[size_++] = c;
    } else {
      cut_ = true;
    }
    return *this;
  }
  LineBuilder& Int(long long value);
  LineBuilder& Unsigned(unsigned long long value);
  // Quoted and escaped as the stand-in's trace does; null as null.
  LineBuilder& Quoted(const char* text);
  // `length` bytes as x"0a1b..."; a null pointer as null.
  LineBuilder& Bytes(const void* data, std::size_t length);
  LineBuilder& Pointer(const void* pointer);

  std::string_view view() const { return {text_, size_}; }
  bool cut() const { return cut_; }
  void Clear() {
    size_ = 0;
    cut_ = false;
  }

 private:
  char text_[kCapacity];
  std::size_t size_ = 0;
  bool cut_ = false;
};

// Event arguments as the tap writes them and the replay reads them back.
void Put(LineBuilder& line, int value);
void Put(LineBuilder& line, unsigned value);
void Put(LineBuilder& line, bool value);
void Put(LineBuilder& line, const char* text);
void Put(LineBuilder& line, void* pointer);
void Put(LineBuilder& line, const OrvoRTCSdk::OrvoEngineStats& stats);
void Put(LineBuilder& line, const OrvoRTCSdk::OrvoEngineScreenShareInfo& info);
void Put(LineBuilder& line, const OrvoRTCSdk::OrvoEngineDeviceInfo& device);
void Put(LineBuilder& line, const OrvoRTCSdk::OrvoEngineMessage& message);
void Put(LineBuilder& line, const OrvoRTCSdk::OrvoEngineMessageResponse& response);
void Put(LineBuilder& line, const OrvoRTCSdk::EngineEventRecordA& record);
void Put(LineBuilder& line, const OrvoRTCSdk::EngineEventRecordB& record);
void Put(LineBuilder& line, const OrvoRTCSdk::EngineEventRecordC& record);
void Put(LineBuilder& line, const OrvoRTCSdk::EngineTextEventRecordA& record);
void Put(LineBuilder& line, const OrvoRTCSdk::EngineTextEventRecordB& record);
template <typename Enum>
requires std::is_enum_v<Enum>
void Put(LineBuilder& line, Enum value) { line.Int(static_cast<long long>(value)); }
// OnEntryListEvent's array: [{text="a" flag=1 value1=2 value2=3}, ...]; null as null.
void PutEntries(LineBuilder& line, const OrvoRTCSdk::EngineEventEntry* entries, int count);

// The arguments, separated by ", ".
template <typename... Values>
void PutAll(LineBuilder& line, const Values&... values) {
  bool first = true;
  ((line.Add(first ? "" : ", "), Put(line, values), first = false), ...);
}

// One value of an argument list read back.
struct Value;
struct Field;
using ValueList = std::vector<Value>;
struct Value {
  enum class Kind { kNull, kInt, kBool, kText, kBytes, kList, kRecord, kHashed };
  Kind kind = Kind::kNull;
  long long integer = 0;  // kInt; kBool as 0 or 1
  std::string text;       // kText, kBytes (raw bytes), kHashed (as written)
  std::vector<Value> items;
  std::vector<Field> fields;  // kRecord, in order
};
// A record's field: "name=value", or a value without a name ({"a", "b"}).
struct Field {
  std::string name;
  Value value;
};

// The comma-separated values of `text` (an argument list without its
// parentheses), or the reason they cannot be read.
std::variant<ValueList, std::string> ParseValues(std::string_view text);

// One transcript line read back.
struct Line {
  int number = 0;  // 1-based line number in the file
  std::uint64_t micros = 0;
  int thread = 0;
  std::string call;       // object.operation(arguments) -> outcome, as the stand-in writes it
  std::string object;     // engine1, listener1, OrvoEngine, OrvoEngineEventListener
  bool isStatic = false;  // object::operation
  std::string operation;
  std::string arguments;              // between the parentheses
  std::string outcome;                // after " -> ", or empty
  std::optional<std::string> answer;  // after " = "
  bool note = false;                  // a "!! " line of the tap
};

// The line, or the reason it is not a transcript line.
std::variant<Line, std::string> ParseLine(std::string_view text, int number);

// A whole transcript: its lines after the header, or the first bad line named.
struct Transcript {
  bool clearTexts = false;
  std::vector<Line> lines;
};
std::variant<Transcript, std::string> ParseTranscript(std::string_view text);

}  // namespace transcript
