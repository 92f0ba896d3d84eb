// The tap's transcript recorder: where the transcript goes, and the buffers and
// writer thread that keep formatting and file I/O off the engine's and the
// host's threads.
//
// A call or an event is recorded UNFORMATTED: its time stamp (Ticks, the
// processor's counter), its thread, a function that formats it and its raw
// values (tap/Payload.h) go into a bounded ring (tap/EntryRing.h). Each of the
// first kRings - 1 threads recording at once has a ring of its own, appended to
// without a lock; every further thread shares the last ring under a lock. The
// writer thread reads what the rings hold in place, formats it in the order of
// the stamps (the time a call began), converts the stamps to microseconds,
// writes the lines and gives the room back. When a ring is full the entry is
// dropped and counted; the writer then writes a note saying how many. The file
// is flushed when the tap is unloaded and at process exit. A file reaching the
// size cap is renamed to <path>.1 (replacing an older one) and a new file is
// started with the header.
//
// SETTINGS come from OrvoRTCSdk.tap.ini beside the tap (lines `key=value`), each
// overridden by an environment variable, as tap/SettingsText.h parses them; the
// buffer bytes are the rings' together.
//
// THREADS. Record and Append may be called from any thread at any time. A
// thread takes a ring of its own on its first entry and gives it back when it
// ends; formatting and I/O happen on the writer thread (or in Flush and Finish),
// never while a thread appends.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tap/EntryRing.h"
#include "tap/Payload.h"
#include "transcript/TranscriptFormat.h"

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

// The steady clock's nanoseconds.
std::uint64_t SteadyTicks();
// A line's time stamp, cheap to take: the processor's time-stamp counter on x86,
// the steady clock's nanoseconds elsewhere. Only the writer converts it.
inline std::uint64_t Ticks() {
#if defined(__i386__) || defined(__x86_64__)
  return __builtin_ia32_rdtsc();
#else
  return SteadyTicks();
#endif
}
// This thread's number in the transcript: 1 for the first thread seen.
int ThreadNumber();

// The shared ring's lock: one atomic exchange to take and a store to give back
// when nobody else holds it; a thread that finds it held yields until it is free.
class RingLock {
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
  static void Begin(transcript::LineBuilder& line, std::uint64_t micros, int thread);

  // Records an entry of this thread stamped `ticks`, whose line `format` writes
  // from the values; or drops and counts it.
  template <typename... Values>
  void Record(std::uint64_t ticks, Format format, const payload::Captured<Values>&... values) {
    if (!on()) {
      return;
    }
    ThreadRing& self = theThreadRing;
    if (self.recorder != id_) {
      TakeRing(self);
    }
    if (self.lock != nullptr) {
      self.lock->lock();
    }
    if (std::byte* at = self.ring->Reserve(kHeadBytes + payload::Size(values...))) {
      PutHead(at, ticks, format, self.thread);
      payload::Writer(at + kHeadBytes).PutAll(values...);
      if (self.ring->Publish()) {
        WakeWriter();
      }
    }
    if (self.lock != nullptr) {
      self.lock->unlock();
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
  static Recorder& Start();

  static constexpr std::size_t kRings = 16;
  // A ring, and whether a thread holds it as its own (never the last, the shared one).
  struct Ring {
    explicit Ring(std::size_t capacity) : entries(capacity) {}
    EntryRing entries;
    std::atomic<bool> taken{false};
  };
  // Each entry in a ring: its thread, its stamp and its format function at these
  // places (the stamp and the function at 8-byte places, as the ring places an
  // entry 4 bytes past one), then its payload.
  static constexpr std::size_t kThreadAt = 0;
  static constexpr std::size_t kTicksAt = 4;
  static constexpr std::size_t kFormatAt = 12;
  static constexpr std::size_t kHeadBytes = kFormatAt + sizeof(Format);
  // Where this thread appends in the recorder numbered `recorder` (0: nowhere
  // yet): its own ring, or the shared one with its lock. Plain data, so that
  // reaching it costs no call.
  struct ThreadRing {
    std::uint64_t recorder;
    EntryRing* ring;
    RingLock* lock;              // null for a ring of the thread's own
    std::atomic<bool>* ownFlag;  // the own ring's `taken`, given back when the thread ends
    std::uint32_t thread;
  };
  // An entry taken out, in stamp order.
  struct Taken {
    std::uint64_t ticks;
    const std::byte* entry;
  };
  static constinit thread_local ThreadRing theThreadRing;
  struct GiveBackAtExit;

  // The recorder of that number if it still exists; the list of them locked.
  static Recorder* LiveLocked(std::uint64_t id);
  // Gives back the thread's own ring, if its recorder still exists; the list locked.
  static void GiveBackLocked(ThreadRing& self);

  // Takes a ring for this thread, giving back one it held in another recorder.
  void TakeRing(ThreadRing& self);
  // Field by field, from registers: a head built on the stack and copied whole
  // would be read back wider than it was written, and such a read waits until
  // every store before it, to the ring's lines too, has reached the cache.
  static void PutHead(std::byte* at, std::uint64_t ticks, Format format, std::uint32_t thread) {
    std::memcpy(at + kThreadAt, &thread, sizeof thread);
    std::memcpy(at + kTicksAt, &ticks, sizeof ticks);
    std::memcpy(at + kFormatAt, &format, sizeof format);
  }
  void WakeWriter();
  void Run();
  // Takes the rings' entries, formats them and writes them to the file.
  void WriteOut();
  // Microseconds since the tap was loaded at `ticks`, interpolated between the
  // load and the anchor the writer took after the entries were taken.
  std::uint64_t MicrosOf(std::uint64_t ticks) const;
  void Write(const char* data, std::size_t size);
  bool OpenFile();

  const Settings settings_;
  const std::uint64_t id_;  // this recorder among those of the process, from 1
  std::atomic<bool> on_{false};
  std::vector<std::unique_ptr<Ring>> rings_;  // kRings of them while recording, the last one shared
  RingLock sharedLock_;

  std::mutex mutex_;  // guards stopping_ and wakes the writer
  std::condition_variable wake_;
  bool stopping_ = false;

  std::mutex fileMutex_;  // the file and all below, held by whoever writes out (the rings' one taker)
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
