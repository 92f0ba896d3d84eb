#include "tap/msabi/Line.h"

#include "tap/msabi/Platform.h"
#include "tap/msabi/Recorder.h"
#include "transcript/Quoting.h"

namespace tap::msabi {
namespace {

// Collects the words that should be zero and are not: "zeros=yes" or "zeros=no(name=value ...)".
class ZeroWords {
 public:
  void Check(const char* name, int index, long long value) {
    if (value == 0 || count_ >= kMost) {
      return;
    }
    words_[count_++] = {name, index, value};
  }
  void Add(Line& line) const {
    if (count_ == 0) {
      line.Add("zeros=yes");
      return;
    }
    line.Add("zeros=no(");
    for (int i = 0; i < count_; ++i) {
      line.Add(i == 0 ? "%s" : " %s", words_[i].name);
      if (words_[i].index >= 0) {
        line.Add("[%d]", words_[i].index);
      }
      line.Add("=%I64d", words_[i].value);
    }
    line.Add(")");
  }

 private:
  struct Word {
    const char* name;
    int index;
    long long value;
  };
  static constexpr int kMost = 16;
  Word words_[kMost] = {};
  int count_ = 0;
};

}  // namespace

Line::Line() { Add("%I64u t%d ", Micros(), ThreadNumber()); }

Line& Line::Add(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int written = _vsnprintf(text_ + size_, kCapacity - size_, format, arguments);
  va_end(arguments);
  size_ = written < 0 ? kCapacity : size_ + static_cast<size_t>(written);
  return *this;
}

Line& Line::Quoted(const char* text) { return transcript::AddQuoted(*this, text); }

Line& Line::Bytes(const void* data, size_t length) {
  if (data == nullptr) {
    return Add("null");
  }
  Add("x\"");
  for (size_t i = 0; i < length; ++i) {
    Add("\\x%02x", static_cast<const unsigned char*>(data)[i]);
  }
  return Add("\"");
}

Line& Line::Float(float value) {
  const bool integral =
      value == value && value - value == 0 && static_cast<float>(static_cast<long long>(value)) == value;
  if (integral && (value < 0 ? -value : value) < 9.0e18f) {
    return Add("%I64d", static_cast<long long>(value));
  }
  return Add("%.9g", static_cast<double>(value));
}

Line& Line::JoinText(const char* text, bool clear) {
  if (clear || text == nullptr) {
    return Quoted(text);
  }
  uint32_t hash = 2166136261u;
  size_t length = 0;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c, ++length) {
    hash = (hash ^ *c) * 16777619u;
  }
  return Add("#%u:%08x", static_cast<unsigned>(length), hash);
}

Line& Line::Arg(const OrvoRTCSdk::OrvoEngineStats& stats) {
  return Add("{duration=%u txBytes=%u rxBytes=%u users=%u}", stats.duration, stats.txBytes, stats.rxBytes, stats.users);
}

Line& Line::Arg(const OrvoRTCSdk::OrvoEngineScreenShareInfo& info) {
  return Add("{sourceId=%d width=%d height=%d}", info.sourceId, info.width, info.height);
}

Line& Line::Arg(const OrvoRTCSdk::OrvoEngineDeviceInfo& device) {
  Add("{deviceId=").Quoted(device.deviceId).Add(" deviceName=").Quoted(device.deviceName);
  return Add("}");
}

Line& Line::Arg(const OrvoRTCSdk::OrvoEngineMessage& message) {
  Add("{payload=").Bytes(message.payload, message.length);
  return Add(" length=%u}", message.length);
}

Line& Line::Arg(const OrvoRTCSdk::OrvoEngineMessageResponse& response) {
  return Add("{messageId=%d result=%d}", response.messageId, response.result);
}

Line& Line::Arg(const OrvoRTCSdk::EngineTextEventRecordA& record) {
  Add("{text=").Quoted(record.text).Add(" values=").Words(record.values, 6);
  return Add("}");
}

Line& Line::Arg(const OrvoRTCSdk::EngineTextEventRecordB& record) {
  Add("{text=").Quoted(record.text).Add(" values=").Words(record.values, 7);
  return Add("}");
}

Line& Line::Words(const int32_t* words, int count) {
  Add("[");
  for (int i = 0; i < count; ++i) {
    Add(i == 0 ? "%d" : ", %d", words[i]);
  }
  return Add("]");
}

Line& Line::Entries(const OrvoRTCSdk::EngineEventEntry* entries, int count) {
  if (entries == nullptr) {
    return Add("null");
  }
  Add("[");
  for (int i = 0; i < count; ++i) {
    Add(i == 0 ? "{text=" : ", {text=").Quoted(entries[i].text.c_str());
    Add(" flag=%d value1=%d value2=%d}", entries[i].flag, entries[i].value1, entries[i].value2);
  }
  return Add("]");
}

Line& Line::View(const OrvoRTCSdk::EngineViewInfo& view) {
  ZeroWords zeros;
  zeros.Check("reserved0", -1, view.reserved0);
  for (int i = 0; i < 7; ++i) {
    zeros.Check("reserved1", i, view.reserved1[i]);
  }
  zeros.Check("reserved2", -1, view.reserved2);
  Add("{viewHandle=").Pointer(view.viewHandle).Add(" displayMode=%d enableFlag=%d ", view.displayMode, view.enableFlag);
  zeros.Add(*this);
  return Add("}");
}

Line& Line::Encoding(const OrvoRTCSdk::EngineEncodingInfo& encoding) {
  ZeroWords zeros;
  for (int i = 0; i < 3; ++i) {
    zeros.Check("reserved", i, encoding.reserved[i]);
  }
  Add("{width=%d height=%d frameRate=%d bitRate=%d ", encoding.width, encoding.height, encoding.frameRate,
      encoding.bitRate);
  zeros.Add(*this);
  return Add("}");
}

Line& Line::Join(const OrvoRTCSdk::EngineJoinInfo& info, bool clearTexts) {
  ZeroWords zeros;
  zeros.Check("reserved0", -1, info.reserved0);
  zeros.Check("reserved1", -1, info.reserved1);
  Add("{textB=").JoinText(info.textB, clearTexts).Add(" textC=").JoinText(info.textC, clearTexts);
  Add(" textA=").JoinText(info.textA, clearTexts).Add(" textE=").JoinText(info.textE, clearTexts);
  Add(" textD=").JoinText(info.textD, clearTexts).Add(" ");
  zeros.Add(*this);
  const char* const* lists[] = {info.listA, info.listB};
  const int counts[] = {info.listACount, info.listBCount};
  const char* names[] = {"listA", "listB"};
  for (int list = 0; list < 2; ++list) {
    Add(" %s=", names[list]);
    if (lists[list] == nullptr) {
      Add("null");
    } else {
      Add("[");
      for (int i = 0; i < counts[list]; ++i) {
        Add(i == 0 ? "" : ", ").JoinText(lists[list][i], clearTexts);
      }
      Add("]");
    }
    Add(" %sCount=%d", names[list], counts[list]);
  }
  return Add(" number=%I64d}", info.number);
}

Line& Line::Region(const OrvoRTCSdk::EngineShareRegion* region) {
  if (region == nullptr) {
    return Add("null");
  }
  Add("{flag=%d value1=", region->flag).Float(region->value1).Add(" value2=").Float(region->value2);
  return Add(" value3=").Float(region->value3).Add(" value4=").Float(region->value4).Add("}");
}

void Line::Commit() { Append(text_, size_ < kCapacity ? size_ : kCapacity); }

}  // namespace tap::msabi
