// The transcript's quoting of a text, for lines built without the C++ standard
// library (the Microsoft-ABI stand-in's trace and the Microsoft-ABI tap's lines).
#pragma once

namespace transcript {

// Adds `text` to `line` (anything with a printf-style Add) in double quotes, with
// \\, \" and bytes outside 0x20..0x7e as \xHH; null as null.
template <typename AnyLine>
AnyLine& AddQuoted(AnyLine& line, const char* text) {
  if (text == nullptr) {
    return line.Add("null");
  }
  line.Add("\"");
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
    if (*c == '\\' || *c == '"') {
      line.Add("\\%c", *c);
    } else if (*c < 0x20 || *c > 0x7e) {
      line.Add("\\x%02x", *c);
    } else {
      line.Add("%c", *c);
    }
  }
  return line.Add("\"");
}

}  // namespace transcript
