// The tap's transcript recorder: where the transcript goes, and the buffer and
// writer thread that keep its file I/O off the engine's and the host's threads.
//
// Engine threads and host calls only append a line to a bounded in-memory buffer
// (Append); the writer thread of the tap swaps it for a second one of the same
// size and writes out what it took. When the buffer is full a line is dropped and counted; the writer then
// writes a note saying how many. The file is flushed when the tap is unloaded and
// at process exit. A file reaching the size cap is renamed to <path>.1 (replacing
// an older one) and a new file is started with the header.
//
// SETTINGS come from OrvoRTCSdk.tap.ini beside the tap (lines `key=value`), each
// overridden by an environment variable:
//   transcript   ORVO_TAP_TRANSCRIPT    the transcript's path; empty: no recording
//   clear_texts  ORVO_TAP_CLEAR_TEXTS   1: join-record texts in the clear (a test bench)
//   max_bytes    ORVO_TAP_MAX_BYTES     the size cap (default 64 MiB)
//   buffer_bytes ORVO_TAP_BUFFER_BYTES  the in-memory buffer (default 4 MiB)
//
// THREADS. Append may be called from any thread at any time; one mutex guards the
// buffer for the length of a copy, never across I/O.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "simengine/TranscriptFormat.h"

namespace tap {

struct Settings {
  std::string transcript;
  bool clearTexts = false;
  std::size_t maxBytes = std::size_t{64} << 20;
  std::size_t bufferBytes = std::size_t{4} << 20;
};

// The settings file's lines, then the environment's variables over them
// (`environment` answers a variable's value, or null).
using Environment = const char* (*)(const char* name);
// The process's environment variable, or null.
const char* ProcessEnvironment(const char* name);
Settings ReadSettings(const std::string& settingsFile, Environment environment = &ProcessEnvironment);

// The line's time: microseconds since the tap was loaded.
std::uint64_t Micros();
// This thread's number in the transcript: 1 for the first thread seen.
int ThreadNumber();

class Recorder {
 public:
  // The tap's recorder, started on first use with the settings beside the tap.
  static Recorder& Get();

  explicit Recorder(Settings settings);
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  // Finish()es.
  ~Recorder();
  // Ends the writer, writes out what is buffered and closes the file; lines
  // appended afterwards are ignored.
  void Finish();

  // Whether lines are recorded at all.
  bool on() const { return on_.load(std::memory_order_relaxed); }
  bool clearTexts() const { return settings_.clearTexts; }

  // Starts a line of this thread at this time: "<micros> t<thread> ".
  static void Begin(simengine::transcript::LineBuilder& line, std::uint64_t micros);
  // Appends the line and its newline to the buffer, or drops and counts it.
  void Append(std::string_view line);
  // A note of the tap ("!! <text>") as a line, and on the error stream.
  void Note(std::string_view text);
  // Writes everything appended so far to the file (the writer thread does it too).
  void Flush();

  // Lines dropped since the start.
  std::uint64_t dropped() const;

 private:
  void Run();
  // Takes the buffer's bytes and writes them to the file.
  void WriteOut();
  void Write(const char* data, std::size_t size);
  bool OpenFile();

  const Settings settings_;
  std::atomic<bool> on_{false};

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  // Lines are appended to buffer_ while the writer writes out the other one.
  std::vector<char> buffer_;  // settings_.bufferBytes
  std::size_t size_ = 0;      // bytes held in buffer_
  std::uint64_t dropped_ = 0;
  std::uint64_t droppedNoted_ = 0;
  bool stopping_ = false;

  std::mutex fileMutex_;  // the file, held by whoever writes out; taken before mutex_
  std::FILE* file_ = nullptr;
  std::size_t fileBytes_ = 0;
  std::vector<char> outgoing_;  // held with fileMutex_; swapped with buffer_ under mutex_ too
  std::thread writer_;
};

}  // namespace tap
