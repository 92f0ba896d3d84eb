#include "tap/SettingsText.h"

#if defined(_MSC_VER)
#include "tap/msabi/Platform.h"
#else
#include <cstdlib>
#include <cstring>
#endif

namespace tap {
namespace {

void Apply(SettingsText& settings, const char* key, const char* value) {
  if (strcmp(key, "transcript") == 0) {
    size_t size = 0;
    while (value[size] != '\0' && size + 1 < sizeof settings.transcript) {
      settings.transcript[size] = value[size];
      ++size;
    }
    settings.transcript[size] = '\0';
  } else if (strcmp(key, "clear_texts") == 0) {
    settings.clearTexts = strcmp(value, "1") == 0;
  } else if (strcmp(key, "max_bytes") == 0 || strcmp(key, "buffer_bytes") == 0) {
    const bool buffers = key[0] == 'b';
    // Digits only: strtoul would take "-1" as the largest count. The buffers are
    // memory taken at once, so their count has a ceiling too.
    char* end = nullptr;
    const unsigned long bytes = value[0] >= '0' && value[0] <= '9' ? strtoul(value, &end, 10) : 0;
    if (end != nullptr && *end == '\0' && bytes >= 1024 && (!buffers || bytes <= kMaxBufferBytes)) {
      (buffers ? settings.bufferBytes : settings.maxBytes) = bytes;
    }
  }
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Strips blanks and the line end in place.
char* Trimmed(char* text) {
  while (Blank(*text)) {
    ++text;
  }
  size_t size = strlen(text);
  while (size > 0 && Blank(text[size - 1])) {
    text[--size] = '\0';
  }
  return text;
}

}  // namespace

void ApplySettingsLine(SettingsText& settings, char* line) {
  char* equals = line;
  while (*equals != '\0' && *equals != '=') {
    ++equals;
  }
  if (*equals == '=' && line[0] != '#') {
    *equals = '\0';
    Apply(settings, Trimmed(line), Trimmed(equals + 1));
  }
}

void ApplySettingsEnvironment(SettingsText& settings, SettingsEnvironment environment) {
  const char* const variables[][2] = {{"ORVO_TAP_TRANSCRIPT", "transcript"},
                                      {"ORVO_TAP_CLEAR_TEXTS", "clear_texts"},
                                      {"ORVO_TAP_MAX_BYTES", "max_bytes"},
                                      {"ORVO_TAP_BUFFER_BYTES", "buffer_bytes"}};
  for (const auto& variable : variables) {
    if (const char* value = environment(variable[0])) {
      Apply(settings, variable[1], value);
    }
  }
}

}  // namespace tap
