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
// writes the lines and gives the room back.
//
// ORDER across write-outs. A call's entry is appended when the call ends,
// stamped when it began, so a call that outlasts a write-out would come out
// after lines stamped later. Each thread therefore says, in a slot of its own,
// since when it has an entry under way (a Stamp, from before the stamp is taken
// until the entry is appended or the call ends), and the writer holds back, in
// each ring, every entry from the first one stamped at or after the watermark:
// the oldest stamp under way, and at most now less kMarginTicks (a thread's
// "under way" store reaches the writer's core well within that margin; a store
// not seen yet means a stamp taken after the margin's start). A thread that says
// it is under way before its stamp is known holds back everything newer than the
// last watermark. A call under way holds lines back for kLongestHoldTicks at
// most (a second or more): one that lasts longer comes out after lines that
// began later. Flush() writes up to now (holding back only what is under way),
// Finish() everything. Lines a thread records after it let go of its ring (from
// its own exit handlers) are not held back. When a ring is full the entry is
// dropped and counted; the writer then writes a note saying how many. The file
// is written out when the tap is unloaded and at process exit. A file reaching
// the size cap is renamed to <path>.1 (replacing an older one) and a new file is
// started with the header.
//
// FAILURES of the file (a full disk, a file-size limit, a folder made unwritable
// or deleted, a rotation that cannot rename or start a file) never reach the
// host: the transcript ends, it is said once on the error stream, and the file
// ends in whole lines and a last note counting every line lost ("!! tap dropped
// <n> lines here: <what failed>; the transcript ends here"), lines being cut from
// the end to make room for that note where there is none. Entries are still
// taken and counted until the recorder finishes, the note then rewritten with the
// final count. So written + dropped = appended.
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
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tap/EntryRing.h"
#include "tap/Payload.h"
#include "tap/TranscriptFile.h"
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
  // Where this thread appends (see ThreadRing below).
  struct ThreadRing;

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
  // A time stamp of this thread, for an entry recorded before the Stamp ends:
  // from before the stamp is read until then, the writer holds back every entry
  // stamped after it. Nested in another of the same thread, it marks nothing
  // (the outer one is older). Taken only while on().
  class Stamp {
   public:
    explicit Stamp(Recorder& recorder) : self_(theThreadRing) {
      if (self_.recorder != recorder.id_) {
        recorder.TakeRing(self_);
      }
      if (self_.depth++ == 0) {
        self_.since->store(kUnknown, std::memory_order_relaxed);
        ticks_ = Ticks();
        self_.since->store(ticks_, std::memory_order_relaxed);
      } else {
        ticks_ = Ticks();
      }
    }
    Stamp(const Stamp&) = delete;
    Stamp& operator=(const Stamp&) = delete;
    ~Stamp() {
      if (--self_.depth == 0) {
        self_.since->store(0, std::memory_order_release);  // after the entry's publishing
      }
    }
    std::uint64_t ticks() const { return ticks_; }

   private:
    ThreadRing& self_;
    std::uint64_t ticks_;
  };

  // Records a whole line (its newline added), stamped now, or drops and counts it.
  void Append(std::string_view line);
  // A note of the tap ("!! <text>") as a line, and on the error stream.
  void Note(std::string_view text);
  // Writes everything recorded so far to the file (the writer thread does it too).
  void Flush();

  // Entries dropped since the start: found no room, or not written.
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
    std::uint32_t depth;                // Stamps alive on the thread
    std::atomic<std::uint64_t>* since;  // its slot: the stamp under way, kUnknown or 0 (none)
    std::atomic<bool>* slotFlag;        // the slot's `taken`, given back with the ring
  };
  // A thread's slot for the stamp it has under way, watched by the writer.
  struct Slot {
    alignas(64) std::atomic<std::uint64_t> since{0};
    std::atomic<bool> taken{false};
  };
  static constexpr std::uint64_t kUnknown = ~std::uint64_t{0};  // under way, stamp not read yet
  // See ORDER above: about a millisecond of the time-stamp counter, or more.
  static constexpr std::uint64_t kMarginTicks = std::uint64_t{1} << 22;
  // Entries older than this many ticks (about a second or more) are written even
  // while a call that began before them is under way, so that a call that hangs
  // cannot fill the rings.
  static constexpr std::uint64_t kLongestHoldTicks = std::uint64_t{1} << 32;
  // How far a write-out goes: what no stamp under way or too young holds back, what
  // none under way holds back, or everything.
  enum class Reach { kWatermark, kNow, kAll };
  // An entry taken out, in stamp order.
  struct Taken {
    std::uint64_t ticks;
    const std::byte* entry;
  };
  static constinit thread_local ThreadRing theThreadRing;
  // The slot of a thread that let go of its own: watched by no writer.
  static constinit thread_local std::atomic<std::uint64_t> theUnwatchedSince;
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
  // Takes the rings' entries as far as `reach`, formats them and writes them to the file.
  void WriteOut(Reach reach);
  // The stamp from which entries are held back.
  std::uint64_t Watermark(Reach reach);
  // Takes the rings' entries stamped before `mark` into taken_, in stamp order,
  // and where each ring's taking stopped into ringEnds_; answers the entries
  // dropped since the last call.
  std::uint64_t TakeEntries(std::uint64_t mark);
  // Formats taken_ into lines_ and lineEnds_, then a drop note for unnoted_.
  void FormatTaken();
  // Microseconds since the tap was loaded at `ticks`, interpolated between the
  // load and the anchor the writer took after the entries were taken.
  std::uint64_t MicrosOf(std::uint64_t ticks) const;
  // Writes lines_ whole lines at a time; a failure stops recording.
  void WriteLines();
  // Renames a file that `size` more bytes would take past the cap and starts a
  // new one; false when that failed and recording stopped.
  bool RotateIfFull(std::size_t size);
  // Counts lineEnds_ from `first` on as lost.
  void LoseFrom(std::size_t first);
  // Ends the transcript for `reason`, says so on the error stream and in the file.
  void Stop(std::string reason);
  // Writes the stop note at fileBytes_, cutting lines before it where it finds no room.
  void PutStopNote();
  // Keeps where a line written starts, to cut it for the stop note's room.
  void Keep(std::uint64_t start, std::uint64_t lines, std::uint64_t noted);
  // Creates the file with its header; false with errno set.
  bool OpenFile();

  const Settings settings_;
  const std::uint64_t id_;  // this recorder among those of the process, from 1
  std::atomic<bool> on_{false};
  std::atomic<bool> started_{false};          // the writer runs, until Finish()
  std::vector<std::unique_ptr<Ring>> rings_;  // kRings of them while recording, the last one shared
  RingLock sharedLock_;
  std::mutex slotsMutex_;       // guards slots_'s growth and the writer's look at it
  std::deque<Slot> slots_;      // one per thread recording, reused when it ends
  std::uint64_t lastMark_ = 0;  // the writer's last watermark (the file lock held)

  std::mutex mutex_;  // guards stopping_ and wakes the writer
  std::condition_variable wake_;
  bool stopping_ = false;

  // A line in lines_ (or one written lately, at `at` in the file), and what it
  // stands for should it be lost: a line appended, or a drop note's count.
  struct LineMark {
    std::uint64_t at;
    std::uint64_t lines;
    std::uint64_t noted;
  };
  static constexpr std::size_t kLinesKept = 32;  // lines to cut, at most, for the stop note's room

  std::mutex fileMutex_;                // the file and all below, held by whoever writes out (the rings' one taker)
  std::uint64_t droppedSeen_ = 0;       // ring drops counted into unnoted_
  std::uint64_t unnoted_ = 0;           // lines lost and not yet counted in a line of the file
  std::uint64_t notedAtStop_ = 0;       // unnoted_ as the stop note in the file counts it
  std::atomic<std::uint64_t> lost_{0};  // lines taken but never written
  std::string stopReason_;              // why the transcript ended; empty while it goes on
  std::uint64_t anchorTicks_ = 0;
  std::uint64_t anchorNanos_ = 0;
  std::vector<Taken> taken_;
  std::size_t ringEnds_[kRings] = {};
  std::string lines_;
  std::vector<LineMark> lineEnds_;  // each line's end in lines_
  std::deque<LineMark> kept_;       // the last kLinesKept lines written, by their start in the file
  TranscriptFile file_;
  std::uint64_t fileBytes_ = 0;  // the file's whole lines; stopped, where the stop note starts
  std::thread writer_;
};

}  // namespace tap
