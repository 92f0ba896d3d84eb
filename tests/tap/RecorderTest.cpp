// The tap's recorder: every line appended is written once or counted as
// dropped, the file is complete when the recorder ends, it rotates at its cap,
// an unwritable folder turns recording off, lines come out in the order of their
// stamps, an event recorded raw reads as the line formatted at once, and a
// failing file (full, deleted, unwritable) ends the transcript with every lost
// line counted and the host's calls unharmed.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/OrvoTypes.h"
#include "tap/EventRecord.h"
#include "tap/Recorder.h"
#include "tap/SettingsText.h"
#include "transcript/TranscriptFormat.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

std::vector<std::string> LinesOf(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    lines.push_back(line);
  }
  return lines;
}

// `threads` threads at once append `lines` distinct lines each.
void AppendFromThreads(tap::Recorder& recorder, int threads, int lines) {
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&recorder, t, lines] {
      for (int i = 0; i < lines; ++i) {
        recorder.Append("1 t1 line " + std::to_string(t) + "-" + std::to_string(i));
      }
    });
  }
  for (std::thread& thread : running) {
    thread.join();
  }
}

class RecorderTest : public ::testing::Test {
 protected:
  RecorderTest() {
    // Named by the process too: two runs of the suite at once must not share files.
    folder = std::filesystem::temp_directory_path() /
             ("lumo-recorder-" + std::to_string(getpid()) + "-" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    settings.transcript = (folder / "transcript.txt").string();
  }
  ~RecorderTest() override { std::filesystem::remove_all(folder); }

  std::filesystem::path folder;
  tap::Settings settings;
};

TEST_F(RecorderTest, WritesEveryLineOnceByTheEndUnderManyThreads) {
  constexpr int kThreads = 12;  // more than this machine's test pinning gives
  constexpr int kLines = 500;
  settings.bufferBytes = 4 << 20;  // room for every line: none may be dropped
  {
    tap::Recorder recorder(settings);
    ASSERT_TRUE(recorder.on());
    AppendFromThreads(recorder, kThreads, kLines);
    EXPECT_EQ(recorder.dropped(), 0u);
  }
  const std::vector<std::string> lines = LinesOf(settings.transcript);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "# lumo-tap transcript 1 texts=hashed");
  const std::set<std::string> unique(lines.begin() + 1, lines.end());
  EXPECT_EQ(lines.size() - 1, static_cast<std::size_t>(kThreads * kLines));
  EXPECT_EQ(unique.size(), static_cast<std::size_t>(kThreads * kLines));
}

TEST_F(RecorderTest, AFullBufferDropsLinesAndCountsThemInALine) {
  constexpr int kThreads = 8;
  constexpr int kLines = 400;
  settings.bufferBytes = 1024;  // far too small: lines are dropped
  std::uint64_t dropped = 0;
  {
    tap::Recorder recorder(settings);
    recorder.Append(std::string(2000, 'x'));  // longer than the buffer: always dropped
    AppendFromThreads(recorder, kThreads, kLines);
    dropped = recorder.dropped();
  }
  EXPECT_GE(dropped, 1u);
  std::uint64_t written = 0;
  std::uint64_t noted = 0;
  for (const std::string& line : LinesOf(settings.transcript)) {
    if (line.find(" line ") != std::string::npos) {
      ++written;
    } else if (const auto at = line.find("!! tap dropped "); at != std::string::npos) {
      noted += std::stoull(line.substr(at + 15));
    }
  }
  EXPECT_EQ(noted, dropped);
  EXPECT_EQ(written + dropped, static_cast<std::uint64_t>(kThreads * kLines) + 1);
}

// Appends its line when it is destroyed.
class LateLine {
 public:
  LateLine(tap::Recorder& recorder, std::string line) : recorder_(recorder), line_(std::move(line)) {}
  LateLine(const LateLine&) = delete;
  LateLine& operator=(const LateLine&) = delete;
  ~LateLine() { recorder_.Append(line_); }

 private:
  tap::Recorder& recorder_;
  const std::string line_;
};

// Three waves of threads, each more than the recorder has rings, append while
// another thread writes out again and again: threads beyond the rings share the
// last one, threads take over the rings of ended ones, a thread's last line
// comes after it gave its ring back, and rings small enough to wrap many times
// fill and drop. Every line written is one that was appended, whole and once,
// and every other one is counted as dropped.
TEST_F(RecorderTest, ThreadsBeyondTheRingsAndThreadsThatEndLoseNoLineUncounted) {
  constexpr int kWaves = 3;
  constexpr int kThreads = 40;
  constexpr int kLines = 300;
  settings.bufferBytes = 64 << 10;  // rings of 4 KiB: a thread's lines wrap its ring several times
  std::uint64_t dropped = 0;
  {
    tap::Recorder recorder(settings);
    std::atomic<bool> appending{true};
    std::thread flusher([&recorder, &appending] {
      while (appending.load()) {
        recorder.Flush();
      }
    });
    for (int wave = 0; wave < kWaves; ++wave) {
      std::vector<std::thread> running;
      for (int t = 0; t < kThreads; ++t) {
        running.emplace_back([&recorder, wave, t] {
          // Made before the thread's first line, so destroyed after the thread
          // gave its ring back: its line is recorded even so.
          thread_local const LateLine late(recorder, "1 t1 late " + std::to_string(wave) + "-" + std::to_string(t));
          for (int i = 0; i < kLines; ++i) {
            recorder.Append("1 t1 line " + std::to_string(wave) + "-" + std::to_string(t) + "-" + std::to_string(i));
          }
        });
      }
      for (std::thread& thread : running) {
        thread.join();
      }
    }
    appending = false;
    flusher.join();
    dropped = recorder.dropped();
  }
  std::set<std::string> appended;
  for (int wave = 0; wave < kWaves; ++wave) {
    for (int t = 0; t < kThreads; ++t) {
      appended.insert("1 t1 late " + std::to_string(wave) + "-" + std::to_string(t));
      for (int i = 0; i < kLines; ++i) {
        appended.insert("1 t1 line " + std::to_string(wave) + "-" + std::to_string(t) + "-" + std::to_string(i));
      }
    }
  }
  std::set<std::string> written;
  std::uint64_t noted = 0;
  for (const std::string& line : LinesOf(settings.transcript)) {
    if (const auto at = line.find("!! tap dropped "); at != std::string::npos) {
      noted += std::stoull(line.substr(at + 15));
    } else if (!line.starts_with("# ")) {
      EXPECT_EQ(appended.count(line), 1u) << line;
      EXPECT_TRUE(written.insert(line).second) << "written twice: " << line;
    }
  }
  EXPECT_EQ(noted, dropped);
  EXPECT_EQ(written.size() + dropped, appended.size());
}

TEST_F(RecorderTest, RotatesAtTheCapKeepingOneOlderFile) {
  settings.maxBytes = 2048;
  {
    tap::Recorder recorder(settings);
    for (int i = 0; i < 200; ++i) {
      recorder.Append("1 t1 line " + std::to_string(i));
      recorder.Flush();
    }
  }
  const std::vector<std::string> current = LinesOf(settings.transcript);
  const std::vector<std::string> older = LinesOf(settings.transcript + ".1");
  ASSERT_FALSE(current.empty());
  ASSERT_FALSE(older.empty());
  EXPECT_THAT(current.front(), StartsWith("# lumo-tap transcript 1"));
  EXPECT_THAT(older.front(), StartsWith("# lumo-tap transcript 1"));
  EXPECT_EQ(current.back(), "1 t1 line 199");
  EXPECT_LE(std::filesystem::file_size(settings.transcript), settings.maxBytes);
  EXPECT_LE(std::filesystem::file_size(settings.transcript + ".1"), settings.maxBytes);
}

TEST_F(RecorderTest, AnUnwritableFolderTurnsRecordingOffAndSaysSoOnce) {
  settings.transcript = (folder / "missing-folder" / "transcript.txt").string();
  ::testing::internal::CaptureStderr();
  tap::Recorder recorder(settings);
  recorder.Append("1 t1 line");
  recorder.Flush();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(recorder.on());
  EXPECT_THAT(said, HasSubstr("cannot write the transcript " + settings.transcript));
  EXPECT_THAT(said, HasSubstr("forwarding without recording"));
  EXPECT_EQ(said.find("cannot write"), said.rfind("cannot write"));
  EXPECT_FALSE(std::filesystem::exists(settings.transcript));
}

// A session run in a child process, so that its limits and its user are its own
// and a crash is seen: how the child ended, and what it said on the error stream.
struct ChildRun {
  int status;
  std::string said;
};

ChildRun RunInChild(const std::filesystem::path& saidFile, const std::function<void()>& session) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int said = open(saidFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    dup2(said, STDERR_FILENO);
    session();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::ifstream said(saidFile);
  return {status, std::string(std::istreambuf_iterator<char>(said), {})};
}

// How often `text` occurs in `said`.
std::size_t Occurrences(const std::string& said, const std::string& text) {
  std::size_t count = 0;
  for (auto at = said.find(text); at != std::string::npos; at = said.find(text, at + 1)) {
    ++count;
  }
  return count;
}

// What a transcript's files hold: the lines appended that are there whole (each
// once), the lines their drop notes count, and every other line.
struct Tally {
  std::size_t written = 0;
  std::uint64_t noted = 0;
  std::vector<std::string> strange;
};

Tally TallyOf(const std::vector<std::filesystem::path>& files, const std::set<std::string>& appended) {
  Tally tally;
  std::set<std::string> seen;
  for (const std::filesystem::path& file : files) {
    for (const std::string& line : LinesOf(file)) {
      if (const auto at = line.find("!! tap dropped "); at != std::string::npos) {
        tally.noted += std::stoull(line.substr(at + 15));
      } else if (appended.count(line) == 1 && seen.insert(line).second) {
        ++tally.written;
      } else if (!line.starts_with("# lumo-tap transcript 1")) {
        tally.strange.push_back(line);
      }
    }
  }
  return tally;
}

// A failure of the transcript's file, made real in the child: `before` runs
// before the recorder starts, `during` after its first lines were written.
struct FileFailure {
  const char* name;
  std::size_t maxBytes;
  std::function<void()> before;
  std::function<void(const std::filesystem::path& sessionFolder)> during;
  bool transcriptKept;  // whether the transcript is there to read afterwards
  const char* said;     // what the error stream says, once
};

// Printed by its name: GoogleTest would otherwise print the raw bytes, padding
// included, which memcheck counts as reads of uninitialised memory.
void PrintTo(const FileFailure& failure, std::ostream* out) { *out << failure.name; }

// The user nobody's ids, or -1s.
std::pair<uid_t, gid_t> Nobody() {
  passwd entry{};
  passwd* nobody = nullptr;
  std::vector<char> texts(4096);
  getpwnam_r("nobody", &entry, texts.data(), texts.size(), &nobody);
  return nobody == nullptr ? std::pair<uid_t, gid_t>(-1, -1) : std::pair(nobody->pw_uid, nobody->pw_gid);
}

// Runs on as a user that the folder's modes bind (root passes them by).
void BecomeNobody() {
  if (geteuid() == 0) {
    const auto [uid, gid] = Nobody();
    if (setgid(gid) != 0 || setuid(uid) != 0) {
      _exit(3);
    }
  }
}

const FileFailure kFileFailures[] = {
    {"FullDisk", std::size_t{64} << 20,
     [] {
       // A file-size limit: writes past it fail (EFBIG) as on a full disk.
       std::signal(SIGXFSZ, SIG_IGN);
       const rlimit limit{16384, 16384};
       setrlimit(RLIMIT_FSIZE, &limit);
     },
     [](const std::filesystem::path&) {}, true, "cannot write the transcript"},
    {"FolderDeletedMidSession", 2048, [] {},
     [](const std::filesystem::path& sessionFolder) { std::filesystem::remove_all(sessionFolder); }, false,
     "was deleted"},
    {"FolderMadeUnwritableBeforeRotation", 2048, BecomeNobody,
     [](const std::filesystem::path& sessionFolder) { chmod(sessionFolder.c_str(), 0555); }, true,
     "cannot rename the transcript"},
    // Nothing left to write the note in: said on the error stream only.
    {"FolderAndFileMadeUnwritableBeforeRotation", 2048, BecomeNobody,
     [](const std::filesystem::path& sessionFolder) {
       chmod((sessionFolder / "transcript.txt").c_str(), 0444);
       chmod(sessionFolder.c_str(), 0555);
     },
     false, "cannot rename the transcript"},
};

class RecorderFileFailureTest : public RecorderTest, public ::testing::WithParamInterface<FileFailure> {};

// The host goes on unharmed (the child ends normally), the transcript ends and
// says so once, and what is left of the transcript is whole lines, every line
// appended in it or counted in its last note.
TEST_P(RecorderFileFailureTest, EndsTheTranscriptSaysSoOnceAndCountsEveryLostLine) {
  const FileFailure& failure = GetParam();
  if (geteuid() == 0 && Nobody().first == static_cast<uid_t>(-1)) {
    GTEST_SKIP() << "no user nobody to run as";
  }
  constexpr int kThreads = 4;
  constexpr int kLines = 300;
  constexpr int kFirstLines = 20;
  const std::filesystem::path sessionFolder = folder / "session";
  std::filesystem::create_directories(sessionFolder);
  if (geteuid() == 0) {
    const auto [uid, gid] = Nobody();
    ASSERT_EQ(chown(sessionFolder.c_str(), uid, gid), 0);
  }
  settings.transcript = (sessionFolder / "transcript.txt").string();
  settings.maxBytes = failure.maxBytes;
  const ChildRun run = RunInChild(folder / "said.txt", [this, &failure, &sessionFolder] {
    failure.before();
    tap::Recorder recorder(settings);
    for (int i = 0; i < kFirstLines; ++i) {
      recorder.Append("1 t1 line first-" + std::to_string(i));
    }
    recorder.Flush();
    failure.during(sessionFolder);
    std::atomic<bool> appending{true};
    std::thread flusher([&recorder, &appending] {
      while (appending.load()) {
        recorder.Flush();
      }
    });
    AppendFromThreads(recorder, kThreads, kLines);
    appending = false;
    flusher.join();
  });
  ASSERT_TRUE(WIFEXITED(run.status)) << "the host died: signal " << WTERMSIG(run.status);
  ASSERT_EQ(WEXITSTATUS(run.status), 0) << "3: could not become nobody";
  EXPECT_EQ(Occurrences(run.said, failure.said), 1u) << run.said;
  EXPECT_EQ(Occurrences(run.said, "later lines are counted as dropped"), 1u) << run.said;
  if (!failure.transcriptKept) {
    return;
  }
  std::set<std::string> appended;
  for (int i = 0; i < kFirstLines; ++i) {
    appended.insert("1 t1 line first-" + std::to_string(i));
  }
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kLines; ++i) {
      appended.insert("1 t1 line " + std::to_string(t) + "-" + std::to_string(i));
    }
  }
  const Tally tally = TallyOf({settings.transcript, settings.transcript + ".1"}, appended);
  EXPECT_THAT(tally.strange, ::testing::IsEmpty());
  EXPECT_GE(tally.written, static_cast<std::size_t>(kFirstLines));
  EXPECT_EQ(tally.written + tally.noted, appended.size());
}

INSTANTIATE_TEST_SUITE_P(Failures, RecorderFileFailureTest, ::testing::ValuesIn(kFileFailures),
                         [](const auto& test) { return std::string(test.param.name); });

// The environment of the settings test.
std::map<std::string, std::string> theEnvironment;

const char* FromTheEnvironment(const char* name) {
  const auto found = theEnvironment.find(name);
  return found == theEnvironment.end() ? nullptr : found->second.c_str();
}

TEST_F(RecorderTest, SettingsComeFromTheFileAndTheEnvironmentOverIt) {
  const std::filesystem::path file = folder / "OrvoRTCSdk.tap.ini";
  std::ofstream(file) << "# a comment\ntranscript = /tmp/from-file.txt\nclear_texts=1\nmax_bytes=4096\n";
  theEnvironment.clear();
  tap::Settings read = tap::ReadSettings(file.string(), FromTheEnvironment);
  EXPECT_EQ(read.transcript, "/tmp/from-file.txt");
  EXPECT_TRUE(read.clearTexts);
  EXPECT_EQ(read.maxBytes, 4096u);
  theEnvironment = {{"ORVO_TAP_TRANSCRIPT", "/tmp/from-environment.txt"},
                    {"ORVO_TAP_CLEAR_TEXTS", "0"},
                    {"ORVO_TAP_BUFFER_BYTES", "100"}};  // below 1024: ignored
  read = tap::ReadSettings(file.string(), FromTheEnvironment);
  EXPECT_EQ(read.transcript, "/tmp/from-environment.txt");
  EXPECT_FALSE(read.clearTexts);
  EXPECT_EQ(read.bufferBytes, tap::Settings().bufferBytes);
  // A negative count, one past the ceiling, and a count with trailing text: ignored.
  for (const char* ignored : {"-1", "268435457", "4096x"}) {
    theEnvironment = {{"ORVO_TAP_BUFFER_BYTES", ignored}};
    EXPECT_EQ(tap::ReadSettings(file.string(), FromTheEnvironment).bufferBytes, tap::Settings().bufferBytes) << ignored;
  }
  theEnvironment = {{"ORVO_TAP_BUFFER_BYTES", "268435456"}};
  EXPECT_EQ(tap::ReadSettings(file.string(), FromTheEnvironment).bufferBytes, tap::kMaxBufferBytes);
  // No file and no variable: nothing is recorded, texts are hashed.
  theEnvironment.clear();
  read = tap::ReadSettings((folder / "none.ini").string(), FromTheEnvironment);
  EXPECT_EQ(read.transcript, "");
  EXPECT_FALSE(read.clearTexts);
}

// Entries stamped out of order, from this thread and from others, come out in
// the order of their stamps.
TEST_F(RecorderTest, LinesComeOutInTheOrderOfTheirStamps) {
  {
    tap::Recorder recorder(settings);
    // Stamped ahead of the clock, so that the writer's rounds take none of them
    // however long the threads take: all four come out in the closing write-out.
    const std::uint64_t start = tap::Ticks() + (std::uint64_t{1} << 44);
    const auto record = [&recorder, start](std::uint64_t offset) {
      recorder.Record(
          start + offset,
          [](std::string& out, std::uint64_t, int, const std::byte* payload) {
            out += "line " + std::to_string(tap::payload::Reader(payload).Get<std::uint64_t>());
          },
          tap::payload::Capture(offset));
    };
    record(30);
    std::thread([&record] { record(10); }).join();
    record(40);
    std::thread([&record] { record(20); }).join();
  }
  EXPECT_THAT(LinesOf(settings.transcript), ::testing::ElementsAre(StartsWith("# lumo-tap transcript 1"), "line 10",
                                                                   "line 20", "line 30", "line 40"));
}

// A call's entry is recorded when the call ends, stamped when it began: a call
// under way across a write-out still comes out before the lines that began
// after it, from this thread and from others.
TEST_F(RecorderTest, ACallThatOutlastsAWriteOutComesOutBeforeTheLinesThatBeganLater) {
  std::vector<std::string> lines;
  {
    tap::Recorder recorder(settings);
    const auto record = [&recorder](std::uint64_t ticks, std::uint64_t number) {
      recorder.Record(
          ticks,
          [](std::string& out, std::uint64_t, int, const std::byte* payload) {
            out += "line " + std::to_string(tap::payload::Reader(payload).Get<std::uint64_t>());
          },
          tap::payload::Capture(number));
    };
    std::optional<tap::Recorder::Stamp> call(std::in_place, recorder);
    {
      const tap::Recorder::Stamp nested(recorder);  // an event within the call
      record(nested.ticks(), 2);
    }
    std::thread([&recorder, &record] {
      for (std::uint64_t number = 3; number <= 4; ++number) {
        const tap::Recorder::Stamp stamp(recorder);
        record(stamp.ticks(), number);
      }
    }).join();
    recorder.Flush();  // a write-out while the call is under way
    record(call->ticks(), 1);
    call.reset();
    recorder.Flush();
    lines = LinesOf(settings.transcript);
  }
  EXPECT_THAT(lines,
              ::testing::ElementsAre(StartsWith("# lumo-tap transcript 1"), "line 1", "line 2", "line 3", "line 4"));
}

// One thread's lines, stamped one after the other, carry times that never go back.
TEST_F(RecorderTest, TimesOfOneThreadNeverGoBack) {
  {
    tap::Recorder recorder(settings);
    for (int i = 0; i < 2000; ++i) {
      tap::RecordEvent<tap::kRelayEvents>(recorder, tap::Ticks(), {1, "OnSignalEventA"});
      if (i % 500 == 0) {
        recorder.Flush();  // a new anchor of the clocks now and then
      }
    }
  }
  std::uint64_t last = 0;
  int seen = 0;
  for (const std::string& line : LinesOf(settings.transcript)) {
    if (line.ends_with(" listener1.OnSignalEventA()")) {
      const std::uint64_t micros = std::stoull(line);
      EXPECT_GE(micros, last) << line;
      last = micros;
      ++seen;
    }
  }
  EXPECT_EQ(seen, 2000);
}

// An event's values recorded raw, read back by the writer, give the line the
// same values give formatted at once: plain values, texts (null, empty, to be
// escaped, longer than a line) and a record formatted on the calling thread.
TEST_F(RecorderTest, AnEventRecordedRawReadsAsItsLineFormattedAtOnce) {
  using transcript::LineBuilder;
  const std::string longText(LineBuilder::kCapacity + 100, 'y');
  OrvoRTCSdk::OrvoEngineStats stats{};
  stats.duration = 7;
  std::vector<std::string> expected;
  const auto expect = [&expected](int number, std::string_view name, const auto&... values) {
    LineBuilder line;
    line.Add("listener").Int(number).Add('.').Add(name).Add('(');
    transcript::PutAll(line, values...);
    expected.emplace_back(line.Add(')').view());
  };
  {
    tap::Recorder recorder(settings);
    const auto record = [&recorder, &expect](int number, tap::payload::Literal name, const auto&... values) {
      tap::RecordEvent<tap::kRelayEvents>(recorder, tap::Ticks(), {number, name}, values...);
      expect(number, name.view(), values...);
    };
    record(1, "OnSignalEventA");
    record(2, "OnUserVideoEnabled", "user \"1\"\n", true);
    record(1, "OnTextEvent", static_cast<const char*>(nullptr));
    record(1, "OnTextEvent", "");
    record(3, "OnUpdateRoleNotify", OrvoRTCSdk::OrvoEngineClientRole{},
           static_cast<OrvoRTCSdk::OrvoEngineClientRole>(2));
    record(1, "DeletingDestructorSlot", 1u);
    record(1, "OnSnapshotComplete", "u", 0, static_cast<void*>(&stats), -4, 5, false);
    record(1, "OnTextEvent", longText.c_str());
    record(1, "OnLeaveChannelResult", 0, stats);
  }
  std::vector<std::string> bodies;
  for (const std::string& line : LinesOf(settings.transcript)) {
    if (const auto at = line.find(" listener"); at != std::string::npos) {
      bodies.push_back(line.substr(at + 1));
    }
  }
  ASSERT_EQ(bodies.size(), expected.size());
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    // The recorded line holds the time and thread too: it is cut that much earlier.
    EXPECT_EQ(bodies[i], expected[i].substr(0, bodies[i].size())) << i;
    EXPECT_GE(bodies[i].size() + 32, std::min(expected[i].size(), LineBuilder::kCapacity)) << i;
  }
  EXPECT_EQ(bodies[0], "listener1.OnSignalEventA()");
  EXPECT_EQ(bodies[2], "listener1.OnTextEvent(null)");
}

}  // namespace
