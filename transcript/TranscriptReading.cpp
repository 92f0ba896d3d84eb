// Reading a transcript back (transcript/TranscriptFormat.h): its lines and their
// argument lists. Needs nothing of the engine library, so that a tool that only
// reads transcripts (lumo-trace) links without one.
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>

#include "transcript/TranscriptFormat.h"

namespace transcript {
namespace {

// Reads values from a text, one token at a time.
class ValueReader {
 public:
  explicit ValueReader(std::string_view text) : text_(text) {}

  std::variant<ValueList, std::string> All() {
    ValueList values;
    SkipSpaces();
    if (AtEnd()) {
      return values;
    }
    while (true) {
      Value value;
      if (!Read(value)) {
        return error_;
      }
      values.push_back(std::move(value));
      SkipSpaces();
      if (AtEnd()) {
        return values;
      }
      if (!Expect(',')) {
        return error_;
      }
    }
  }

 private:
  bool AtEnd() const { return at_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[at_]; }
  void SkipSpaces() {
    while (Peek() == ' ') {
      ++at_;
    }
  }
  bool Fail(const std::string& what) {
    error_ = what + " at column " + std::to_string(at_ + 1);
    return false;
  }
  bool Expect(char c) {
    SkipSpaces();
    if (Peek() != c) {
      return Fail(std::string("expected '") + c + "'");
    }
    ++at_;
    return true;
  }
  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) == word) {
      at_ += word.size();
      return true;
    }
    return false;
  }

  // Values nest; a depth past kMostDepth is refused, so a hostile line cannot
  // exhaust the stack.
  // NOLINTNEXTLINE(misc-no-recursion): bounded by kMostDepth.
  bool Read(Value& value) {
    if (depth_ >= kMostDepth) {
      return Fail("values nested deeper than " + std::to_string(kMostDepth));
    }
    const Nesting nesting(depth_);
    SkipSpaces();
    const char c = Peek();
    if (c == '"') {
      value.kind = Value::Kind::kText;
      return ReadQuoted(value.text);
    }
    if (c == 'x' && at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
      ++at_;
      value.kind = Value::Kind::kBytes;
      return ReadQuoted(value.text);
    }
    if (c == '#') {
      return ReadHashed(value);
    }
    if (c == '[') {
      return ReadList(value);
    }
    if (c == '{') {
      return ReadRecord(value);
    }
    if (Word("null")) {
      value.kind = Value::Kind::kNull;
      return true;
    }
    if (Word("true") || Word("false")) {
      value.kind = Value::Kind::kBool;
      value.integer = text_[at_ - 2] == 'u' ? 1 : 0;  // tr(u)e, fal(s)e
      return true;
    }
    return ReadNumber(value);
  }

  bool ReadNumber(Value& value) {
    const char* begin = text_.data() + at_;
    const char* end = text_.data() + text_.size();
    long long number = 0;
    std::from_chars_result read{};
    if (end - begin > 2 && begin[0] == '0' && begin[1] == 'x') {
      unsigned long long pointer = 0;
      read = std::from_chars(begin + 2, end, pointer, 16);
      number = static_cast<long long>(pointer);
    } else {
      read = std::from_chars(begin, end, number);
    }
    if (read.ec != std::errc() || read.ptr == begin) {
      return Fail("expected a value");
    }
    at_ += static_cast<std::size_t>(read.ptr - begin);
    value.kind = Value::Kind::kInt;
    value.integer = number;
    return true;
  }

  bool ReadQuoted(std::string& out) {
    ++at_;  // the opening quote
    while (!AtEnd()) {
      const char c = text_[at_++];
      if (c == '"') {
        return true;
      }
      if (c != '\\') {
        out += c;
        continue;
      }
      if (AtEnd()) {
        break;
      }
      const char escaped = text_[at_++];
      if (escaped == '\\' || escaped == '"') {
        out += escaped;
      } else if (escaped == 'x' && at_ + 2 <= text_.size()) {
        unsigned byte = 0;
        const auto read = std::from_chars(text_.data() + at_, text_.data() + at_ + 2, byte, 16);
        if (read.ec != std::errc() || read.ptr != text_.data() + at_ + 2) {
          return Fail("bad \\x escape");
        }
        out += static_cast<char>(byte);
        at_ += 2;
      } else {
        return Fail("bad escape");
      }
    }
    return Fail("unterminated text");
  }

  bool ReadHashed(Value& value) {
    const std::size_t start = at_++;
    while (!AtEnd() && (std::isxdigit(static_cast<unsigned char>(Peek())) != 0 || Peek() == ':')) {
      ++at_;
    }
    value.kind = Value::Kind::kHashed;
    value.text = std::string(text_.substr(start, at_ - start));
    return value.text.size() > 1 || Fail("bad hashed text");
  }

  // NOLINTNEXTLINE(misc-no-recursion): bounded by kMostDepth.
  bool ReadList(Value& value) {
    ++at_;
    value.kind = Value::Kind::kList;
    SkipSpaces();
    if (Peek() == ']') {
      ++at_;
      return true;
    }
    while (true) {
      Value item;
      if (!Read(item)) {
        return false;
      }
      value.items.push_back(std::move(item));
      SkipSpaces();
      if (Peek() == ']') {
        ++at_;
        return true;
      }
      if (!Expect(',')) {
        return false;
      }
    }
  }

  // {name=value name=value} or {value, value} (a list item).
  // NOLINTNEXTLINE(misc-no-recursion): bounded by kMostDepth.
  bool ReadRecord(Value& value) {
    ++at_;
    value.kind = Value::Kind::kRecord;
    while (true) {
      SkipSpaces();
      if (Peek() == '}') {
        ++at_;
        return true;
      }
      if (AtEnd()) {
        return Fail("unterminated record");
      }
      std::string name;
      const std::size_t start = at_;
      while (!AtEnd() && (std::isalnum(static_cast<unsigned char>(Peek())) != 0 || Peek() == '_')) {
        ++at_;
      }
      if (Peek() == '=' && at_ > start) {
        name = std::string(text_.substr(start, at_ - start));
        ++at_;
      } else {
        at_ = start;
      }
      Value field;
      if (!Read(field)) {
        return false;
      }
      value.fields.push_back({std::move(name), std::move(field)});
      SkipSpaces();
      if (Peek() == ',') {
        ++at_;
      }
    }
  }

  static constexpr int kMostDepth = 16;
  // Counts one level of nesting for its scope.
  struct Nesting {
    explicit Nesting(int& depth) : depth_(depth) { ++depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
    ~Nesting() { --depth_; }
    int& depth_;
  };

  std::string_view text_;
  std::size_t at_ = 0;
  int depth_ = 0;
  std::string error_;
};

// The index of the ')' closing the '(' at `open`, outside quoted texts.
std::optional<std::size_t> ClosingParenthesis(std::string_view text, std::size_t open) {
  int depth = 0;
  bool quoted = false;
  for (std::size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return i;
    }
  }
  return std::nullopt;
}

bool ReadUnsigned(std::string_view text, std::uint64_t& value) {
  const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
  return read.ec == std::errc() && read.ptr == text.data() + text.size();
}

}  // namespace

std::variant<ValueList, std::string> ParseValues(std::string_view text) { return ValueReader(text).All(); }

std::variant<Line, std::string> ParseLine(std::string_view text, int number) {
  Line line;
  line.number = number;
  const std::size_t firstSpace = text.find(' ');
  const std::size_t secondSpace = firstSpace == std::string_view::npos ? firstSpace : text.find(' ', firstSpace + 1);
  if (secondSpace == std::string_view::npos) {
    return std::string("expected '<microseconds> t<thread> <call>'");
  }
  std::uint64_t thread = 0;
  const std::string_view threadText = text.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  if (!ReadUnsigned(text.substr(0, firstSpace), line.micros) || threadText.size() < 2 || threadText[0] != 't' ||
      !ReadUnsigned(threadText.substr(1), thread) || thread == 0 || thread > 100000) {
    return std::string("expected '<microseconds> t<thread> <call>'");
  }
  line.thread = static_cast<int>(thread);
  std::string_view body = text.substr(secondSpace + 1);
  if (body.starts_with("!! ")) {
    line.note = true;
    line.call = std::string(body);
    return line;
  }
  const std::size_t open = body.find('(');
  const std::optional<std::size_t> close =
      open == std::string_view::npos ? std::nullopt : ClosingParenthesis(body, open);
  if (!close) {
    return std::string("expected a call 'object.Operation(arguments)'");
  }
  const std::string_view head = body.substr(0, open);
  const std::size_t colons = head.find("::");
  const std::size_t dot = head.find('.');
  if (colons != std::string_view::npos) {
    line.isStatic = true;
    line.object = std::string(head.substr(0, colons));
    line.operation = std::string(head.substr(colons + 2));
  } else if (dot != std::string_view::npos) {
    line.object = std::string(head.substr(0, dot));
    line.operation = std::string(head.substr(dot + 1));
  }
  if (line.object.empty() || line.operation.empty()) {
    return std::string("expected a call 'object.Operation(arguments)'");
  }
  line.arguments = std::string(body.substr(open + 1, *close - open - 1));
  std::string_view rest = body.substr(*close + 1);
  std::size_t callEnd = *close + 1;
  if (rest.starts_with(" -> ")) {
    const std::size_t end = rest.find(' ', 4);
    line.outcome = std::string(rest.substr(4, end == std::string_view::npos ? end : end - 4));
    callEnd += 4 + line.outcome.size();
    rest = rest.substr(4 + line.outcome.size());
  }
  if (rest.starts_with(" = ")) {
    line.answer = std::string(rest.substr(3));
  } else if (!rest.empty()) {
    return "unexpected text after the call: '" + std::string(rest) + "'";
  }
  line.call = std::string(body.substr(0, callEnd));
  return line;
}

std::variant<Transcript, std::string> ParseTranscript(std::string_view text) {
  Transcript transcript;
  int number = 0;
  bool headerSeen = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      return "line " + std::to_string(number + 1) + ": truncated (no end of line)";
    }
    const std::string_view lineText = text.substr(0, end);
    text.remove_prefix(end + 1);
    ++number;
    if (!headerSeen) {
      if (!lineText.starts_with(kHeaderPrefix)) {
        return "line 1: not a transcript (expected '" + std::string(kHeaderPrefix) + "<version> texts=...')";
      }
      const std::string_view rest = lineText.substr(kHeaderPrefix.size());
      const std::string expected = std::to_string(kFormatVersion) + " texts=";
      if (!rest.starts_with(expected)) {
        return "line 1: transcript format '" + std::string(rest) + "', expected version " +
               std::to_string(kFormatVersion);
      }
      const std::string_view texts = rest.substr(expected.size());
      if (texts != "clear" && texts != "hashed") {
        return "line 1: texts must be clear or hashed, not '" + std::string(texts) + "'";
      }
      transcript.clearTexts = texts == "clear";
      headerSeen = true;
      continue;
    }
    if (lineText.starts_with("# ") || lineText.empty()) {
      continue;
    }
    auto parsed = ParseLine(lineText, number);
    if (auto* error = std::get_if<std::string>(&parsed)) {
      return "line " + std::to_string(number) + ": " + *error + ": " + std::string(lineText);
    }
    transcript.lines.push_back(std::move(std::get<Line>(parsed)));
  }
  if (!headerSeen) {
    return std::string("line 1: empty transcript");
  }
  return transcript;
}

}  // namespace transcript
