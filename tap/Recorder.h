// The tap's transcript recorder: where the transcript goes, and the buffers and
// writer thread that keep formatting and file I/O off the engine's and the
// host's threads.
//
// A call or an event is recorded UNFORMATTED: its time stamp (Ticks, the
// processor's counter), its thread, a function that formats it and its raw
// values (tap/Payload.h) go into one of kShards bounded buffers, chosen by the
// thread's number, so that threads do not share a lock. The writer thread swaps
// each buffer for a second one of the same size, formats what it took in the
// order of the stamps (the time a call began), converts the stamps to
// microseconds and writes the lines. When a buffer is full the entry is dropped
// and counted; the writer then writes a note saying how many. The file is
// flushed when the tap is unloaded and at process exit. A file reaching the size
// cap is renamed to <path>.1 (replacing an older one) and a new file is started
// with the header.
//
// SETTINGS come from OrvoRTCSdk.tap.ini beside the tap (lines `key=value`), each
// overridden by an environment variable:
//   transcript   ORVO_TAP_TRANSCRIPT    the transcript's path; empty: no recording
//   clear_texts  ORVO_TAP_CLEAR_TEXTS   1: join-record texts in the clear (a test bench)
//   max_bytes    ORVO_TAP_MAX_BYTES     the size cap (default 64 MiB)
//   buffer_bytes ORVO_TAP_BUFFER_BYTES  the in-memory buffers together (default 4 MiB)
//
// THREADS. Record and Append may be called from any thread at any time; a
// buffer's lock is held for the length of a copy, never across formatting or
// I/O, and is shared only by threads whose numbers meet in the same shard.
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
#include "tap/Payload.h"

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

// A line's time stamp, cheap to take: the processor's time-stamp counter on x86,
// the steady clock's nanoseconds elsewhere. Only the writer converts it.
std::uint64_t Ticks();
// This thread's number in the transcript: 1 for the first thread seen.
int ThreadNumber();

// A buffer's lock: one atomic exchange to take and a store to give back when
// nobody else holds it, as is usual for a buffer owned by one thread; a thread
// that finds it held yields until it is free.
class ShardLock {
 public:
  void lock() {
    while (held_.exchange(true, std::memory_order_acquire)) {
      while (held_.load(std::memory_order_relaxed)) {
        std::this_thread::yield();
      }
    }
  }
  void unlock() { held_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> held_{false};
};

class Recorder {
 public:
  // Writes an entry's line, without its newline, to `out` from its payload.
  using Format = void (*)(std::string& out, std::uint64_t micros, int thread, const std::byte* payload);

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

  // Starts a line: "<micros> t<thread> ".
  static void Begin(simengine::transcript::LineBuilder& line, std::uint64_t micros, int thread);

  // Records an entry of this thread stamped `ticks`, whose line `format` writes
  // from the values; or drops and counts it.
  template <typename... Values>
  void Record(std::uint64_t ticks, Format format, const payload::Captured<Values>&... values) {
    if (!on()) {
      return;
    }
    const std::size_t size = payload::Size(values...);
    Shard& shard = ShardOfThisThread();
    std::lock_guard lock(shard.mutex);
    if (std::byte* at = Reserve(shard, ticks, format, size)) {
      payload::Writer(at).PutAll(values...);
    }
  }
  // Records a whole line (its newline added), stamped now, or drops and counts it.
  void Append(std::string_view line);
  // A note of the tap ("!! <text>") as a line, and on the error stream.
  void Note(std::string_view text);
  // Writes everything recorded so far to the file (the writer thread does it too).
  void Flush();

  // Entries dropped since the start.
  std::uint64_t dropped() const;

 private:
  static constexpr std::size_t kShards = 16;
  // The buffers of the threads whose numbers fall in the shard.
  struct alignas(64) Shard {
    mutable ShardLock mutex;
    std::vector<std::byte> buffer;    // entries: an EntryHead, then its payload
    std::size_t size = 0;             // bytes held in buffer
    std::uint64_t dropped = 0;        // since the start
    std::vector<std::byte> outgoing;  // held with fileMutex_; swapped with buffer under mutex too
    std::size_t outgoingSize = 0;
  };
  // An entry taken out, in stamp order.
  struct Taken {
    std::uint64_t ticks;
    const std::byte* entry;
  };

  Shard& ShardOfThisThread() { return shards_[static_cast<std::size_t>(ThreadNumber()) % kShards]; }
  // Room for an entry of `size` payload bytes, its head written; null if the buffer is full.
  std::byte* Reserve(Shard& shard, std::uint64_t ticks, Format format, std::size_t size);
  void Run();
  // Takes the buffers' entries, formats them and writes them to the file.
  void WriteOut();
  // Microseconds since the tap was loaded at `ticks`, interpolated between the
  // load and the anchor the writer took after the entries were taken.
  std::uint64_t MicrosOf(std::uint64_t ticks) const;
  void Write(const char* data, std::size_t size);
  bool OpenFile();

  const Settings settings_;
  std::atomic<bool> on_{false};
  Shard shards_[kShards];

  std::mutex mutex_;  // guards stopping_ and wakes the writer
  std::condition_variable wake_;
  bool stopping_ = false;

  std::mutex fileMutex_;  // the file and all below, held by whoever writes out; taken before a shard's mutex
  std::uint64_t droppedNoted_ = 0;
  std::uint64_t anchorTicks_ = 0;
  std::uint64_t anchorNanos_ = 0;
  std::vector<Taken> taken_;
  std::string lines_;
  std::FILE* file_ = nullptr;
  std::size_t fileBytes_ = 0;
  std::thread writer_;
};

}  // namespace tap
