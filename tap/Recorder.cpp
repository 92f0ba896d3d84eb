#include "tap/Recorder.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "tap/Vendor.h"

namespace tap {
namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point theStart = Clock::now();
std::atomic<int> theThreads{0};

// How often the writer looks at the buffer when nobody wakes it.
constexpr auto kWriterPeriod = std::chrono::milliseconds(20);

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  const auto last = text.find_last_not_of(" \t\r");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

void Apply(Settings& settings, const std::string& key, const std::string& value) {
  if (key == "transcript") {
    settings.transcript = value;
  } else if (key == "clear_texts") {
    settings.clearTexts = value == "1";
  } else if (key == "max_bytes" || key == "buffer_bytes") {
    char* end = nullptr;
    const unsigned long long bytes = std::strtoull(value.c_str(), &end, 10);
    if (end != value.c_str() && *end == '\0' && bytes >= 1024) {
      (key == "max_bytes" ? settings.maxBytes : settings.bufferBytes) = static_cast<std::size_t>(bytes);
    }
  }
}

}  // namespace

const char* ProcessEnvironment(const char* name) { return std::getenv(name); }

Settings ReadSettings(const std::string& settingsFile, Environment environment) {
  Settings settings;
  std::ifstream file(settingsFile);
  std::string line;
  while (std::getline(file, line)) {
    const auto equals = line.find('=');
    if (equals != std::string::npos && !line.starts_with('#')) {
      Apply(settings, Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)));
    }
  }
  const std::pair<const char*, const char*> variables[] = {{"ORVO_TAP_TRANSCRIPT", "transcript"},
                                                           {"ORVO_TAP_CLEAR_TEXTS", "clear_texts"},
                                                           {"ORVO_TAP_MAX_BYTES", "max_bytes"},
                                                           {"ORVO_TAP_BUFFER_BYTES", "buffer_bytes"}};
  for (const auto& [variable, key] : variables) {
    if (const char* value = environment(variable)) {
      Apply(settings, key, value);
    }
  }
  return settings;
}

std::uint64_t Micros() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - theStart).count());
}

int ThreadNumber() {
  thread_local const int number = ++theThreads;
  return number;
}

Recorder& Recorder::Get() {
  // Never destroyed: an engine thread may still call in while the process ends.
  static Recorder* const recorder = new Recorder(ReadSettings(TapDirectory() + "OrvoRTCSdk.tap.ini"));
  // At unload and at exit the file is written out and closed; later lines are ignored.
  static const struct Finisher {
    ~Finisher() { recorder->Finish(); }
  } finisher;
  return *recorder;
}

Recorder::Recorder(Settings settings) : settings_(std::move(settings)) {
  if (settings_.transcript.empty()) {
    return;
  }
  if (!OpenFile()) {
    const std::string reason = std::generic_category().message(errno);
    std::fprintf(stderr, "lumo tap: cannot write the transcript %s (%s); forwarding without recording\n",
                 settings_.transcript.c_str(), reason.c_str());
    return;
  }
  buffer_.resize(settings_.bufferBytes);
  outgoing_.resize(settings_.bufferBytes);
  writer_ = std::thread([this] { Run(); });
  on_ = true;
}

Recorder::~Recorder() { Finish(); }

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

void Recorder::Begin(simengine::transcript::LineBuilder& line, std::uint64_t micros) {
  line.Unsigned(micros).Add(" t").Int(ThreadNumber()).Add(' ');
}

void Recorder::Append(std::string_view line) {
  if (!on_) {
    return;
  }
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    const std::size_t capacity = buffer_.size();
    if (size_ + line.size() + 1 > capacity) {
      ++dropped_;
      return;
    }
    std::memcpy(buffer_.data() + size_, line.data(), line.size());
    buffer_[size_ + line.size()] = '\n';
    wake = size_ <= capacity / 2 && size_ + line.size() + 1 > capacity / 2;
    size_ += line.size() + 1;
  }
  if (wake) {
    wake_.notify_one();
  }
}

void Recorder::Note(std::string_view text) {
  std::fprintf(stderr, "lumo tap: %.*s\n", static_cast<int>(text.size()), text.data());
  simengine::transcript::LineBuilder line;
  Begin(line, Micros());
  line.Add("!! ").Add(text);
  Append(line.view());
}

void Recorder::Flush() {
  if (on_) {
    WriteOut();
  }
}

std::uint64_t Recorder::dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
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
  std::lock_guard file(fileMutex_);  // one writer at a time, lines in order; taken first
  std::uint64_t newlyDropped = 0;
  std::size_t outgoingSize = 0;
  {
    std::lock_guard lock(mutex_);
    std::swap(buffer_, outgoing_);  // the lines taken out; appending goes on in the other buffer
    outgoingSize = size_;
    size_ = 0;
    newlyDropped = dropped_ - droppedNoted_;
    droppedNoted_ = dropped_;
  }
  Write(outgoing_.data(), outgoingSize);
  if (newlyDropped != 0) {
    simengine::transcript::LineBuilder line;
    Begin(line, Micros());
    line.Add("!! tap dropped ").Unsigned(newlyDropped).Add(" lines here: its buffer was full\n");
    Write(line.view().data(), line.view().size());
  }
  if (file_ != nullptr) {
    std::fflush(file_);
  }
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
  const std::string header = simengine::transcript::Header(settings_.clearTexts) + "\n";
  fileBytes_ = std::fwrite(header.data(), 1, header.size(), file_);
  return true;
}

}  // namespace tap
