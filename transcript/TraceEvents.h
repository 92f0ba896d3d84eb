// A transcript (transcript/TranscriptFormat.h) as a trace in the Trace Event
// Format, the JSON that Perfetto and Chrome's trace viewer open:
//   - one track per thread of the transcript (thread_name "t1", "t2", ...), and a
//     track "transcript" for the header, comments and lines that cannot be read;
//   - each engine call a complete slice ("ph": "X") named object.Operation, its
//     arguments, outcome and answer in "args";
//   - each event a listener received an instant on its thread ("ph": "i", "s": "t");
//   - each note of the tap ("!! ...", lines dropped among them) a global marker
//     ("ph": "i", "s": "g"), and each line that cannot be read one too.
// Every event carries its line's number and whole text in "args" ("line",
// "text"), so that no line of the transcript is missing from the trace. Events
// are ordered by their stamps, as the calls began.
//
// A transcript stamps when a call began, not when it returned: a slice lasts
// until the next line of its thread, at most kLongestSlice microseconds (the
// last one of a thread 1 microsecond), so that calls on a thread never overlap.
//
// Texts become valid UTF-8: well-formed UTF-8 sequences are kept, every other
// byte becomes U+FFFD; control bytes are written as JSON escapes (\n, \u0001).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace transcript {

inline constexpr std::uint64_t kLongestSlice = 1000;

// The trace of `text`, a whole transcript: one JSON object with "traceEvents".
std::string TraceEvents(std::string_view text);

// `text` with each byte that does not belong to a well-formed UTF-8 sequence
// (stray continuation bytes, overlong forms, surrogates, beyond U+10FFFF, cut
// sequences) replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

}  // namespace transcript
