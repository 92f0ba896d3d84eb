// The tap's settings as both taps read them (the g++ tap's tap/Recorder.h, the
// Microsoft-ABI tap's tap/msabi/Recorder.cpp): the lines `key=value` of
// OrvoRTCSdk.tap.ini beside the tap, then an environment variable over each:
//   transcript   ORVO_TAP_TRANSCRIPT    the transcript's path; empty: no recording
//   clear_texts  ORVO_TAP_CLEAR_TEXTS   1: join-record texts in the clear (a test bench)
//   max_bytes    ORVO_TAP_MAX_BYTES     the size cap (default 64 MiB)
//   buffer_bytes ORVO_TAP_BUFFER_BYTES  the in-memory buffers together (default 4 MiB)
// A byte count below 1024, not a whole number, or (for buffer_bytes) above
// kMaxBufferBytes is ignored. Each tap reads the
// file's lines itself; the parsing is here once. Written against the C runtime
// only, which the Microsoft-ABI tap builds with.
#pragma once

#include <stddef.h>

namespace tap {

// The most buffer_bytes may ask for: memory the tap takes at once, in a 32-bit
// host process too.
inline constexpr size_t kMaxBufferBytes = size_t{256} << 20;

struct SettingsText {
  char transcript[4096] = {};  // a path longer than this is cut
  bool clearTexts = false;
  size_t maxBytes = size_t{64} << 20;
  size_t bufferBytes = size_t{4} << 20;
};

// Applies one line of the settings file; a line starting with '#' or without
// '=' changes nothing. Blanks around the key and the value, and the line's end,
// are trimmed in place.
void ApplySettingsLine(SettingsText& settings, char* line);

// The environment variable's value, or null.
using SettingsEnvironment = const char* (*)(const char* name);
// Applies each environment variable that is set over the file's settings.
void ApplySettingsEnvironment(SettingsText& settings, SettingsEnvironment environment);

}  // namespace tap
