// lumo-trace TRANSCRIPT [TRACE]
//
// Writes a transcript the tap wrote as a trace in the Trace Event Format (JSON),
// which Perfetto (ui.perfetto.dev) and Chrome's trace viewer (chrome://tracing)
// open: a track per thread, calls as slices, events as instants, the tap's notes
// as markers (transcript/TraceEvents.h). Into TRACE, or onto the standard output
// when it is omitted or "-". Exits 0 once written, 1 for a file that is not a
// transcript or cannot be read or written, 2 for bad arguments.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "transcript/TraceEvents.h"
#include "transcript/TranscriptFormat.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: lumo-trace TRANSCRIPT [TRACE]\n";
    return 2;
  }
  const std::string path = argv[1];
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  if (!file) {
    std::cerr << "lumo-trace: cannot read the transcript " << path << "\n";
    return 1;
  }
  if (!std::string_view(text.view()).starts_with(transcript::kHeaderPrefix)) {
    std::cerr << "lumo-trace: " << path << " is not a transcript (its first line is not '" << transcript::kHeaderPrefix
              << "...')\n";
    return 1;
  }
  const std::string trace = transcript::TraceEvents(text.view());
  const std::string output = argc == 3 ? argv[2] : "-";
  if (output == "-") {
    std::cout << trace;
    return std::cout.flush() ? 0 : 1;
  }
  std::ofstream out(output, std::ios::binary);
  out << trace;
  out.close();
  if (!out) {
    std::cerr << "lumo-trace: cannot write the trace " << output << "\n";
    return 1;
  }
  return 0;
}
