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

Recorder& Recorder::Start() {
  // Never destroyed: an engine thread may still call in while the process ends.
  static Recorder* const recorder = new Recorder(ReadSettings(TapDirectory() + "OrvoRTCSdk.tap.ini"));
  // At unload and at exit the file is written out and closed; later lines are ignored.
  static const struct Finisher {
    ~Finisher() { recorder->Finish(); }
  } finisher;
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
  if (self.ownFlag != nullptr && LiveLocked(self.recorder) != nullptr) {
    self.ownFlag->store(false, std::memory_order_release);
  }
  self.ownFlag = nullptr;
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
  on_ = true;
}

Recorder::~Recorder() {
  Finish();
  std::lock_guard lock(LiveMutex());
  std::erase(LiveRecorders(), this);
}

void Recorder::Finish() {
  if (!on_.exchange(false)) {
    return;
  }
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  writer_.join();
  WriteOut();
  std::lock_guard file(fileMutex_);
  if (file_ != nullptr) {
    std::fclose(file_);
  }
}

void Recorder::Begin(transcript::LineBuilder& line, std::uint64_t micros, int thread) {
  line.Unsigned(micros).Add(" t").Int(thread).Add(' ');
}

constinit thread_local Recorder::ThreadRing Recorder::theThreadRing{};

void Recorder::TakeRing(ThreadRing& self) {
  thread_local const GiveBackAtExit giveBack(self);
  {
    std::lock_guard lock(LiveMutex());
    GiveBackLocked(self);  // a ring the thread held in another recorder
  }
  const int thread = ThreadNumber();
  self = {id_, &rings_.back()->entries, &sharedLock_, nullptr, static_cast<std::uint32_t>(thread)};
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

void Recorder::Append(std::string_view line) { Record(Ticks(), &FormatWholeLine, payload::Capture(line)); }

void Recorder::Note(std::string_view text) {
  std::fprintf(stderr, "lumo tap: %.*s\n", static_cast<int>(text.size()), text.data());
  Record(Ticks(), &FormatNote, payload::Capture(text));
}

void Recorder::Flush() {
  if (on_) {
    WriteOut();
  }
}

std::uint64_t Recorder::dropped() const {
  std::uint64_t dropped = 0;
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
    WriteOut();
  }
}

void Recorder::WriteOut() {
  std::lock_guard file(fileMutex_);  // one taker at a time, lines in order
  taken_.clear();
  std::uint64_t dropped = 0;
  std::size_t ends[kRings] = {};
  for (std::size_t ring = 0; ring < rings_.size(); ++ring) {
    ends[ring] = rings_[ring]->entries.Visit([this](const std::byte* entry) {
      std::uint64_t ticks = 0;
      std::memcpy(&ticks, entry + kTicksAt, sizeof ticks);
      taken_.push_back({ticks, entry});
    });
    dropped += rings_[ring]->entries.dropped();
  }
  const std::uint64_t newlyDropped = dropped - droppedNoted_;
  droppedNoted_ = dropped;
  // After the entries were taken: every stamp they hold is older than the anchor.
  const Anchor anchor = AnchorNow();
  anchorTicks_ = anchor.ticks;
  anchorNanos_ = anchor.nanos;

  std::stable_sort(taken_.begin(), taken_.end(), [](const Taken& a, const Taken& b) { return a.ticks < b.ticks; });
  lines_.clear();
  for (const Taken& taken : taken_) {
    std::uint32_t thread = 0;
    Format format = nullptr;
    std::memcpy(&thread, taken.entry + kThreadAt, sizeof thread);
    std::memcpy(&format, taken.entry + kFormatAt, sizeof format);
    format(lines_, MicrosOf(taken.ticks), static_cast<int>(thread), taken.entry + kHeadBytes);
    lines_ += '\n';
  }
  for (std::size_t ring = 0; ring < rings_.size(); ++ring) {
    rings_[ring]->entries.Release(ends[ring]);  // the room of the entries formatted
  }
  Write(lines_.data(), lines_.size());
  if (newlyDropped != 0) {
    transcript::LineBuilder line;
    Begin(line, MicrosOf(anchor.ticks), ThreadNumber());
    line.Add("!! tap dropped ").Unsigned(newlyDropped).Add(" lines here: its buffer was full\n");
    Write(line.view().data(), line.view().size());
  }
  if (file_ != nullptr) {
    std::fflush(file_);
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

void Recorder::Write(const char* data, std::size_t size) {
  if (size == 0 || file_ == nullptr) {
    return;
  }
  // Only a regular file is rotated: never a device or a pipe named as the transcript.
  if (fileBytes_ > 0 && fileBytes_ + size > settings_.maxBytes &&
      std::filesystem::is_regular_file(settings_.transcript)) {
    std::fclose(file_);
    const std::string older = settings_.transcript + ".1";
    std::remove(older.c_str());
    std::rename(settings_.transcript.c_str(), older.c_str());
    static_cast<void>(OpenFile());  // failing, the rest is not written
  }
  fileBytes_ += std::fwrite(data, 1, size, file_);
}

bool Recorder::OpenFile() {
  file_ = std::fopen(settings_.transcript.c_str(), "wb");
  if (file_ == nullptr) {
    return false;
  }
  const std::string header = transcript::Header(settings_.clearTexts) + "\n";
  fileBytes_ = std::fwrite(header.data(), 1, header.size(), file_);
  return true;
}

}  // namespace tap
