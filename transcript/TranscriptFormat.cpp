#include "transcript/TranscriptFormat.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "transcript/Format.h"

namespace transcript {
namespace {

constexpr std::uint32_t kFnvOffset = 2166136261u;
constexpr std::uint32_t kFnvPrime = 16777619u;

std::uint32_t Fnv1a(std::string_view text) {
  std::uint32_t hash = kFnvOffset;
  for (const unsigned char c : text) {
    hash = (hash ^ c) * kFnvPrime;
  }
  return hash;
}

std::string JoinList(const char* const* texts, std::int32_t count, bool clearTexts) {
  if (texts == nullptr) {
    return "null";
  }
  std::string out = "[";
  for (std::int32_t i = 0; i < count; ++i) {
    out += (i == 0 ? "" : ", ") + JoinText(texts[i], clearTexts);
  }
  return out + "]";
}

template <typename Word>
void PutWords(LineBuilder& line, const Word* words, int count) {
  line.Add('[');
  for (int i = 0; i < count; ++i) {
    line.Add(i == 0 ? "" : ", ").Int(words[i]);
  }
  line.Add(']');
}

}  // namespace

std::string Header(bool clearTexts) {
  return std::string(kHeaderPrefix) + std::to_string(kFormatVersion) + (clearTexts ? " texts=clear" : " texts=hashed");
}

std::string JoinText(const char* text, bool clearTexts) {
  if (clearTexts || text == nullptr) {
    return Quote(text);
  }
  const std::string_view view(text);
  char hashed[32];
  std::snprintf(hashed, sizeof hashed, "#%zu:%08x", view.size(), static_cast<unsigned>(Fnv1a(view)));
  return hashed;
}

std::string DecodeJoin(const OrvoRTCSdk::EngineJoinInfo& info, bool clearTexts) {
  if (clearTexts) {
    return Decode(info);
  }
  OrvoRTCSdk::EngineJoinInfo textless = info;
  textless.textA = textless.textB = textless.textC = textless.textD = textless.textE = nullptr;
  textless.listA = textless.listB = nullptr;
  // The zero words' verdict and the number come from the stand-in's decoding.
  const std::string plain = Decode(textless);
  const std::size_t zeros = plain.find(" zeros=");
  const std::size_t zerosEnd = plain.find(" listA=");
  return "{textB=" + JoinText(info.textB, false) + " textC=" + JoinText(info.textC, false) +
         " textA=" + JoinText(info.textA, false) + " textE=" + JoinText(info.textE, false) +
         " textD=" + JoinText(info.textD, false) + plain.substr(zeros, zerosEnd - zeros) +
         " listA=" + JoinList(info.listA, info.listACount, false) + " listACount=" + std::to_string(info.listACount) +
         " listB=" + JoinList(info.listB, info.listBCount, false) + " listBCount=" + std::to_string(info.listBCount) +
         " number=" + std::to_string(info.number) + "}";
}

LineBuilder& LineBuilder::Int(long long value) {
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  return Add(std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
}

LineBuilder& LineBuilder::Unsigned(unsigned long long value) {
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  return Add(std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
}

LineBuilder& LineBuilder::Quoted(const char* text) {
  if (text == nullptr) {
    return Add("null");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  Add('"');
  const char* run = text;  // characters written as they are, added a run at a time
  for (const char* at = text;; ++at) {
    const auto c = static_cast<unsigned char>(*at);
    if (c != 0 && c != '\\' && c != '"' && c >= 0x20 && c <= 0x7e) {
      continue;
    }
    Add(std::string_view(run, static_cast<std::size_t>(at - run)));
    if (c == 0) {
      break;
    }
    if (c == '\\' || c == '"') {
      Add('\\').Add(static_cast<char>(c));
    } else {
      const char escaped[] = {'\\', 'x', kHex[c >> 4], kHex[c & 0xf]};
      Add(std::string_view(escaped, sizeof escaped));
    }
    run = at + 1;
  }
  return Add('"');
}

LineBuilder& LineBuilder::Bytes(const void* data, std::size_t length) {
  if (data == nullptr) {
    return Add("null");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  Add("x\"");
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < length; ++i) {
    Add("\\x").Add(kHex[bytes[i] >> 4]).Add(kHex[bytes[i] & 0xf]);
  }
  return Add('"');
}

LineBuilder& LineBuilder::Pointer(const void* pointer) {
  char text[2 + 2 * sizeof(std::uintptr_t) + 1];
  std::snprintf(text, sizeof text, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pointer)));
  return Add(text);
}

void Put(LineBuilder& line, int value) { line.Int(value); }
void Put(LineBuilder& line, unsigned value) { line.Unsigned(value); }
void Put(LineBuilder& line, bool value) { line.Add(value ? "true" : "false"); }
void Put(LineBuilder& line, const char* text) { line.Quoted(text); }
void Put(LineBuilder& line, void* pointer) { line.Pointer(pointer); }

void Put(LineBuilder& line, const OrvoRTCSdk::OrvoEngineStats& stats) {
  line.Add("{duration=").Unsigned(stats.duration).Add(" txBytes=").Unsigned(stats.txBytes);
  line.Add(" rxBytes=").Unsigned(stats.rxBytes).Add(" users=").Unsigned(stats.users).Add('}');
}

void Put(LineBuilder& line, const OrvoRTCSdk::OrvoEngineScreenShareInfo& info) {
  line.Add("{sourceId=").Int(info.sourceId).Add(" width=").Int(info.width).Add(" height=").Int(info.height).Add('}');
}

void Put(LineBuilder& line, const OrvoRTCSdk::OrvoEngineDeviceInfo& device) {
  line.Add("{deviceId=").Quoted(device.deviceId).Add(" deviceName=").Quoted(device.deviceName).Add('}');
}

void Put(LineBuilder& line, const OrvoRTCSdk::OrvoEngineMessage& message) {
  line.Add("{payload=").Bytes(message.payload, message.length).Add(" length=").Unsigned(message.length).Add('}');
}

void Put(LineBuilder& line, const OrvoRTCSdk::OrvoEngineMessageResponse& response) {
  line.Add("{messageId=").Int(response.messageId).Add(" result=").Int(response.result).Add('}');
}

void Put(LineBuilder& line, const OrvoRTCSdk::EngineEventRecordA& record) { PutWords(line, record.words, 30); }
void Put(LineBuilder& line, const OrvoRTCSdk::EngineEventRecordB& record) { PutWords(line, record.words, 4); }
void Put(LineBuilder& line, const OrvoRTCSdk::EngineEventRecordC& record) { PutWords(line, record.words, 5); }

void Put(LineBuilder& line, const OrvoRTCSdk::EngineTextEventRecordA& record) {
  line.Add("{text=").Quoted(record.text).Add(" values=");
  PutWords(line, record.values, 6);
  line.Add('}');
}

void Put(LineBuilder& line, const OrvoRTCSdk::EngineTextEventRecordB& record) {
  line.Add("{text=").Quoted(record.text).Add(" values=");
  PutWords(line, record.values, 7);
  line.Add('}');
}

void PutEntries(LineBuilder& line, const OrvoRTCSdk::EngineEventEntry* entries, int count) {
  if (entries == nullptr) {
    line.Add("null");
    return;
  }
  line.Add('[');
  for (int i = 0; i < count; ++i) {
    const OrvoRTCSdk::EngineEventEntry& entry = entries[i];
    line.Add(i == 0 ? "{text=" : ", {text=").Quoted(entry.text.c_str()).Add(" flag=").Int(entry.flag);
    line.Add(" value1=").Int(entry.value1).Add(" value2=").Int(entry.value2).Add('}');
  }
  line.Add(']');
}

}  // namespace transcript
