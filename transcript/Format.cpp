#include "transcript/Format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

namespace transcript {
namespace {

using Word = std::pair<std::string, std::int64_t>;

// Collects the words that should be zero and are not.
class ZeroWords {
 public:
  void Check(std::string name, std::int64_t value) {
    if (value != 0) {
      nonZero_.emplace_back(std::move(name), value);
    }
  }
  void CheckArray(const std::string& name, const std::int32_t* words, int count) {
    for (int i = 0; i < count; ++i) {
      Check(name + "[" + std::to_string(i) + "]", words[i]);
    }
  }
  std::string Text() const {
    if (nonZero_.empty()) {
      return "zeros=yes";
    }
    std::string out = "zeros=no(";
    for (std::size_t i = 0; i < nonZero_.size(); ++i) {
      out += (i == 0 ? "" : " ") + nonZero_[i].first + "=" + std::to_string(nonZero_[i].second);
    }
    return out + ")";
  }

 private:
  std::vector<Word> nonZero_;
};

// ["a", "b"] for the first `count` texts, [] for none, null for a null array.
std::string QuoteList(const char* const* texts, std::int32_t count) {
  if (texts == nullptr) {
    return "null";
  }
  std::string out = "[";
  for (std::int32_t i = 0; i < count; ++i) {
    out += (i == 0 ? "" : ", ") + Quote(texts[i]);
  }
  return out + "]";
}

}  // namespace

std::string Pointer(const void* pointer) {
  char text[2 + 2 * sizeof(std::uintptr_t) + 1];
  std::snprintf(text, sizeof text, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pointer)));
  return text;
}

std::string Quote(const char* text) {
  if (text == nullptr) {
    return "null";
  }
  std::string out = "\"";
  for (const unsigned char c : std::string_view(text)) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c > 0x7e) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string FormatFloat(float value) {
  char text[32];
  if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9.0e18f) {
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  } else {
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  }
  return text;
}

std::string Decode(const OrvoRTCSdk::EngineViewInfo& view) {
  ZeroWords zeros;
  zeros.Check("reserved0", view.reserved0);
  zeros.CheckArray("reserved1", view.reserved1, 7);
  zeros.Check("reserved2", view.reserved2);
  return "{viewHandle=" + Pointer(view.viewHandle) + " displayMode=" + std::to_string(view.displayMode) +
         " enableFlag=" + std::to_string(view.enableFlag) + " " + zeros.Text() + "}";
}

std::string Decode(const OrvoRTCSdk::EngineEncodingInfo& encoding) {
  ZeroWords zeros;
  zeros.CheckArray("reserved", encoding.reserved, 3);
  return "{width=" + std::to_string(encoding.width) + " height=" + std::to_string(encoding.height) +
         " frameRate=" + std::to_string(encoding.frameRate) + " bitRate=" + std::to_string(encoding.bitRate) + " " +
         zeros.Text() + "}";
}

std::string Decode(const OrvoRTCSdk::EngineJoinInfo& info) {
  ZeroWords zeros;
  zeros.Check("reserved0", info.reserved0);
  zeros.Check("reserved1", info.reserved1);
  return "{textB=" + Quote(info.textB) + " textC=" + Quote(info.textC) + " textA=" + Quote(info.textA) +
         " textE=" + Quote(info.textE) + " textD=" + Quote(info.textD) + " " + zeros.Text() +
         " listA=" + QuoteList(info.listA, info.listACount) + " listACount=" + std::to_string(info.listACount) +
         " listB=" + QuoteList(info.listB, info.listBCount) + " listBCount=" + std::to_string(info.listBCount) +
         " number=" + std::to_string(info.number) + "}";
}

std::string Decode(const OrvoRTCSdk::EngineShareRegion* region) {
  if (region == nullptr) {
    return "null";
  }
  return "{flag=" + std::to_string(region->flag) + " value1=" + FormatFloat(region->value1) +
         " value2=" + FormatFloat(region->value2) + " value3=" + FormatFloat(region->value3) +
         " value4=" + FormatFloat(region->value4) + "}";
}

}  // namespace transcript
