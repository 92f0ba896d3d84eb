#include "tap/Recorder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "tap/SettingsText.h"
#include "tap/Vendor.h"

namespace tap {
namespace {

using Clock = std::chrono::steady_clock;

std::uint64_t SteadyNanos() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
}

// An instant on both clocks: the stamps' counter and the steady clock.
struct Anchor {
  std::uint64_t ticks;
  std::uint64_t nanos;
};
Anchor AnchorNow() {
  const std::uint64_t nanos = SteadyNanos();
  return {Ticks(), nanos};
}
// When the tap was loaded: the transcript's time 0.
const Anchor theStart = AnchorNow();
std::atomic<int> theThreads{0};

// Numbers the recorders from 1, so that a thread tells a new recorder from an
// old one that had the same address.
std::atomic<std::uint64_t> theRecorders{0};
// The recorders that exist: a thread that ends gives its ring back only to a
// recorder still there. Never destroyed: threads end after exit too.
std::mutex& LiveMutex() {
  static auto* const mutex = new std::mutex;
  return *mutex;
}
std::vector<Recorder*>& LiveRecorders() {  // guarded by LiveMutex()
  static auto* const live = new std::vector<Recorder*>;
  return *live;
}

// A whole line recorded by Append: its text is the payload.
void FormatWholeLine(std::string& out, std::uint64_t /*micros*/, int /*thread*/, const std::byte* payload) {
  out.append(payload::Reader(payload).Get<std::string_view>());
}

// A note: "!! <text>".
void FormatNote(std::string& out, std::uint64_t micros, int thread, const std::byte* payload) {
  transcript::LineBuilder line;
  Recorder::Begin(line, micros, thread);
  line.Add("!! ").Add(payload::Reader(payload).Get<std::string_view>());
  out.append(line.view());
}

// "<what> (<the error's text>)".
std::string Because(const std::string& what, int error) {
  return what + " (" + std::generic_category().message(error) + ")";
}

// How often the writer looks at the buffer when nobody wakes it.
constexpr auto kWriterPeriod = std::chrono::milliseconds(20);

}  // namespace

const char* ProcessEnvironment(const char* name) { return std::getenv(name); }

Settings ReadSettings(const std::string& settingsFile, Environment environment) {
  SettingsText text;
  std::ifstream file(settingsFile);
  std::string line;
  while (std::getline(file, line)) {
    ApplySettingsLine(text, line.data());
  }
  ApplySettingsEnvironment(text, environment);
  return Settings{text.transcript, text.clearTexts, text.maxBytes, text.bufferBytes};
}

std::uint64_t SteadyTicks() { return SteadyNanos(); }

int ThreadNumber() {
  thread_local const int number = ++theThreads;
  return number;
}

Recorder& Recorder::Get() {
  static Recorder& recorder = Start();
  return recorder;
}

namespace {

// The tap's recorder, once started.
std::atomic<Recorder*> theTapRecorder{nullptr};

// The file is written out and closed at the tap's very end, and later lines are
// ignored: at its unload, and at process exit after every static's destructor
// and exit handler, so after lumo_media's own teardown (which releases the
// engine's objects from a static's destructor when the host does not unload it).
[[gnu::destructor]] void FinishTheTapsTranscript() {
  if (Recorder* recorder = theTapRecorder.load()) {
    recorder->Finish();
  }
}

}  // namespace

Recorder& Recorder::Start() {
  // Never destroyed: an engine thread may still call in while the process ends.
  static Recorder* const recorder = new Recorder(ReadSettings(TapDirectory() + "OrvoRTCSdk.tap.ini"));
  theTapRecorder = recorder;
  return *recorder;
}

// Gives a thread's own ring back when the thread ends, if its recorder is still
// there. An entry the thread records after that (from a destructor of one of its
// thread-local objects that runs later) goes to the shared ring: the own one may
// have been taken by another thread by then.
struct Recorder::GiveBackAtExit {
  explicit GiveBackAtExit(ThreadRing& self) : self_(self) {}
  GiveBackAtExit(const GiveBackAtExit&) = delete;
  GiveBackAtExit& operator=(const GiveBackAtExit&) = delete;
  ~GiveBackAtExit() {
    std::lock_guard lock(LiveMutex());
    if (Recorder* recorder = LiveLocked(self_.recorder)) {
      GiveBackLocked(self_);
      self_.ring = &recorder->rings_.back()->entries;
      self_.lock = &recorder->sharedLock_;
    }
    self_.since = &theUnwatchedSince;
  }

 private:
  ThreadRing& self_;
};

Recorder* Recorder::LiveLocked(std::uint64_t id) {
  for (Recorder* recorder : LiveRecorders()) {
    if (recorder->id_ == id) {
      return recorder;
    }
  }
  return nullptr;
}

void Recorder::GiveBackLocked(ThreadRing& self) {
  if (LiveLocked(self.recorder) != nullptr) {
    if (self.ownFlag != nullptr) {
      self.ownFlag->store(false, std::memory_order_release);
    }
    if (self.slotFlag != nullptr) {
      self.since->store(0, std::memory_order_relaxed);
      self.slotFlag->store(false, std::memory_order_release);
    }
  }
  self.ownFlag = nullptr;
  self.slotFlag = nullptr;
}

Recorder::Recorder(Settings settings) : settings_(std::move(settings)), id_(++theRecorders) {
  {
    std::lock_guard lock(LiveMutex());
    LiveRecorders().push_back(this);
  }
  if (settings_.transcript.empty()) {
    return;
  }
  if (!OpenFile()) {
    const std::string reason = std::generic_category().message(errno);
    std::fprintf(stderr, "lumo tap: cannot write the transcript %s (%s); forwarding without recording\n",
                 settings_.transcript.c_str(), reason.c_str());
    return;
  }
  for (std::size_t ring = 0; ring < kRings; ++ring) {
    rings_.push_back(std::make_unique<Ring>(settings_.bufferBytes / kRings));
  }
  writer_ = std::thread([this] { Run(); });
  started_ = true;
  on_ = true;
}

Recorder::~Recorder() {
  Finish();
  std::lock_guard lock(LiveMutex());
  std::erase(LiveRecorders(), this);
}

void Recorder::Finish() {
  if (!started_.exchange(false)) {
    return;
  }
  on_ = false;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  writer_.join();
  WriteOut(Reach::kAll);
  std::lock_guard file(fileMutex_);
  if (!stopReason_.empty() && unnoted_ != notedAtStop_) {
    PutStopNote();  // counting the entries of threads that were appending as it stopped
  }
  file_.Close();
}

void Recorder::Begin(transcript::LineBuilder& line, std::uint64_t micros, int thread) {
  line.Unsigned(micros).Add(" t").Int(thread).Add(' ');
}

constinit thread_local Recorder::ThreadRing Recorder::theThreadRing{};
constinit thread_local std::atomic<std::uint64_t> Recorder::theUnwatchedSince{0};

void Recorder::TakeRing(ThreadRing& self) {
  thread_local const GiveBackAtExit giveBack(self);
  {
    std::lock_guard lock(LiveMutex());
    GiveBackLocked(self);  // a ring the thread held in another recorder
  }
  const int thread = ThreadNumber();
  self = {
      id_,    &rings_.back()->entries, &sharedLock_, nullptr, static_cast<std::uint32_t>(thread), self.depth, nullptr,
      nullptr};
  {
    std::lock_guard lock(slotsMutex_);
    Slot* slot = nullptr;
    for (Slot& free : slots_) {
      bool taken = false;
      if (free.taken.compare_exchange_strong(taken, true, std::memory_order_acquire)) {
        slot = &free;
        break;
      }
    }
    if (slot == nullptr) {
      slot = &slots_.emplace_back();
      slot->taken = true;
    }
    self.since = &slot->since;
    self.slotFlag = &slot->taken;
  }
  // From the ring of the thread's number on, so that threads that follow one
  // another spread over the rings as threads at once do.
  const std::size_t own = rings_.size() - 1;
  for (std::size_t tried = 0; tried < own; ++tried) {
    const std::size_t ring = (static_cast<std::size_t>(thread) + tried) % own;
    bool taken = false;
    if (rings_[ring]->taken.compare_exchange_strong(taken, true, std::memory_order_acquire)) {
      self.ring = &rings_[ring]->entries;
      self.lock = nullptr;
      self.ownFlag = &rings_[ring]->taken;
      return;
    }
  }
}

void Recorder::WakeWriter() { wake_.notify_one(); }

void Recorder::Append(std::string_view line) {
  if (on()) {
    const Stamp stamp(*this);
    Record(stamp.ticks(), &FormatWholeLine, payload::Capture(line));
  }
}

void Recorder::Note(std::string_view text) {
  std::fprintf(stderr, "lumo tap: %.*s\n", static_cast<int>(text.size()), text.data());
  if (on()) {
    const Stamp stamp(*this);
    Record(stamp.ticks(), &FormatNote, payload::Capture(text));
  }
}

void Recorder::Flush() {
  if (on_) {
    WriteOut(Reach::kNow);
  }
}

std::uint64_t Recorder::dropped() const {
  std::uint64_t dropped = lost_.load(std::memory_order_relaxed);
  for (const std::unique_ptr<Ring>& ring : rings_) {
    dropped += ring->entries.dropped();
  }
  return dropped;
}

void Recorder::Run() {
  while (true) {
    {
      std::unique_lock lock(mutex_);
      if (stopping_) {
        return;
      }
      wake_.wait_for(lock, kWriterPeriod);
    }
    WriteOut(Reach::kWatermark);
  }
}

void Recorder::WriteOut(Reach reach) {
  std::lock_guard file(fileMutex_);  // one taker at a time, lines in order
  unnoted_ += TakeEntries(Watermark(reach));
  if (!stopReason_.empty()) {  // the file failed: what is still taken is only counted
    unnoted_ += taken_.size();
    lost_ += taken_.size();
  } else {
    FormatTaken();
  }
  for (std::size_t ring = 0; ring < rings_.size(); ++ring) {
    rings_[ring]->entries.Release(ringEnds_[ring]);  // the room of the entries taken
  }
  if (stopReason_.empty()) {
    WriteLines();
  }
}

std::uint64_t Recorder::Watermark(Reach reach) {
  if (reach == Reach::kAll) {
    return kUnknown;
  }
  const std::uint64_t now = Ticks();
  std::uint64_t mark = reach == Reach::kNow ? now : now - std::min(now, kMarginTicks);
  {
    std::lock_guard lock(slotsMutex_);
    for (const Slot& slot : slots_) {
      const std::uint64_t since = slot.since.load(std::memory_order_acquire);
      if (since != 0) {
        mark = std::min(mark, since == kUnknown ? lastMark_ : since);
      }
    }
  }
  mark = std::max(mark, now - std::min(now, kLongestHoldTicks));
  lastMark_ = mark;
  return mark;
}

std::uint64_t Recorder::TakeEntries(std::uint64_t mark) {
  taken_.clear();
  std::uint64_t dropped = 0;
  for (std::size_t ring = 0; ring < rings_.size(); ++ring) {
    ringEnds_[ring] = rings_[ring]->entries.Visit([this, mark](const std::byte* entry) {
      std::uint64_t ticks = 0;
      std::memcpy(&ticks, entry + kTicksAt, sizeof ticks);
      if (ticks >= mark) {
        return false;  // held back, with the ring's later entries
      }
      taken_.push_back({ticks, entry});
      return true;
    });
    dropped += rings_[ring]->entries.dropped();
  }
  const std::uint64_t newlyDropped = dropped - droppedSeen_;
  droppedSeen_ = dropped;
  // After the entries were taken: every stamp they hold is older than the anchor.
  const Anchor anchor = AnchorNow();
  anchorTicks_ = anchor.ticks;
  anchorNanos_ = anchor.nanos;
  std::stable_sort(taken_.begin(), taken_.end(), [](const Taken& a, const Taken& b) { return a.ticks < b.ticks; });
  return newlyDropped;
}

void Recorder::FormatTaken() {
  lines_.clear();
  lineEnds_.clear();
  for (const Taken& taken : taken_) {
    std::uint32_t thread = 0;
    Format format = nullptr;
    std::memcpy(&thread, taken.entry + kThreadAt, sizeof thread);
    std::memcpy(&format, taken.entry + kFormatAt, sizeof format);
    format(lines_, MicrosOf(taken.ticks), static_cast<int>(thread), taken.entry + kHeadBytes);
    lines_ += '\n';
    lineEnds_.push_back({lines_.size(), 1, 0});
  }
  if (unnoted_ != 0) {
    transcript::LineBuilder line;
    Begin(line, MicrosOf(anchorTicks_), ThreadNumber());
    line.Add("!! tap dropped ").Unsigned(unnoted_).Add(" lines here: its buffer was full");
    lines_.append(line.view()) += '\n';
    lineEnds_.push_back({lines_.size(), 0, unnoted_});
    unnoted_ = 0;
  }
}

std::uint64_t Recorder::MicrosOf(std::uint64_t ticks) const {
  if (ticks <= theStart.ticks || anchorTicks_ <= theStart.ticks) {
    return 0;
  }
  const double nanosPerTick =
      static_cast<double>(anchorNanos_ - theStart.nanos) / static_cast<double>(anchorTicks_ - theStart.ticks);
  return static_cast<std::uint64_t>(static_cast<double>(ticks - theStart.ticks) * nanosPerTick / 1000.0);
}

void Recorder::WriteLines() {
  if (lines_.empty()) {
    return;
  }
  if (file_.deleted()) {
    LoseFrom(0);
    Stop("the transcript " + settings_.transcript + " was deleted");
    return;
  }
  if (!RotateIfFull(lines_.size())) {
    return;
  }
  const std::size_t written = file_.Write(lines_.data(), lines_.size());
  const int error = errno;
  std::size_t whole = 0;
  std::size_t start = 0;
  for (; whole < lineEnds_.size() && lineEnds_[whole].at <= written; ++whole) {
    Keep(fileBytes_ + start, lineEnds_[whole].lines, lineEnds_[whole].noted);
    start = lineEnds_[whole].at;
  }
  fileBytes_ += start;
  if (whole < lineEnds_.size()) {
    LoseFrom(whole);
    Stop(Because("cannot write the transcript " + settings_.transcript, error));
  }
}

bool Recorder::RotateIfFull(std::size_t size) {
  // Only a regular file is rotated: never a device or a pipe named as the transcript.
  if (fileBytes_ == 0 || fileBytes_ + size <= settings_.maxBytes || !file_.regular()) {
    return true;
  }
  file_.Close();
  const std::string older = settings_.transcript + ".1";
  std::remove(older.c_str());
  if (std::rename(settings_.transcript.c_str(), older.c_str()) != 0) {
    const int error = errno;
    static_cast<void>(file_.Open(settings_.transcript, true));  // to say so in it, where it can
    LoseFrom(0);
    Stop(Because("cannot rename the transcript " + settings_.transcript + " to " + older, error));
    return false;
  }
  const std::uint64_t olderBytes = fileBytes_;
  if (!OpenFile()) {
    const int error = errno;
    static_cast<void>(file_.Open(older, true));
    fileBytes_ = olderBytes;
    LoseFrom(0);
    Stop(Because("cannot start the transcript " + settings_.transcript + " anew", error));
    return false;
  }
  kept_.clear();
  return true;
}

void Recorder::LoseFrom(std::size_t first) {
  for (std::size_t line = first; line < lineEnds_.size(); ++line) {
    unnoted_ += lineEnds_[line].lines + lineEnds_[line].noted;
    lost_ += lineEnds_[line].lines;
  }
}

void Recorder::Stop(std::string reason) {
  // Entries are still taken, so that each is counted; appending costs the host no more.
  stopReason_ = std::move(reason);
  std::fprintf(stderr, "lumo tap: %s; the transcript ends there, later lines are counted as dropped\n",
               stopReason_.c_str());
  PutStopNote();
}

void Recorder::PutStopNote() {
  while (file_.open() && file_.CutTo(fileBytes_)) {
    transcript::LineBuilder line;
    Begin(line, MicrosOf(anchorTicks_), ThreadNumber());
    line.Add("!! tap dropped ")
        .Unsigned(unnoted_)
        .Add(" lines here: ")
        .Add(stopReason_)
        .Add("; the transcript ends here");
    const std::string text = std::string(line.view()) + '\n';
    if (file_.Write(text.data(), text.size()) == text.size()) {
      notedAtStop_ = unnoted_;
      return;
    }
    if (kept_.empty()) {
      static_cast<void>(file_.CutTo(fileBytes_));  // no room even for the note: whole lines only
      return;
    }
    // No room for the note: the line before it goes, counted in it.
    const LineMark last = kept_.back();
    kept_.pop_back();
    fileBytes_ = last.at;
    unnoted_ += last.lines + last.noted;
    lost_ += last.lines;
  }
}

void Recorder::Keep(std::uint64_t start, std::uint64_t lines, std::uint64_t noted) {
  if (kept_.size() == kLinesKept) {
    kept_.pop_front();
  }
  kept_.push_back({start, lines, noted});
}

bool Recorder::OpenFile() {
  const std::string header = transcript::Header(settings_.clearTexts) + "\n";
  if (!file_.Open(settings_.transcript, false)) {
    return false;
  }
  if (file_.Write(header.data(), header.size()) != header.size()) {
    const int error = errno;
    file_.Close();
    errno = error;
    return false;
  }
  fileBytes_ = header.size();
  return true;
}

}  // namespace tap
