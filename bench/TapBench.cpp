// The tap (tap/), recording to a transcript file: an event relayed through the
// tap's listener relay to a manager against the same event fired at the manager
// directly, at 1 and 8 threads; and the tap's added cost per recorded engine call
// against one read of the clock it stamps each line with (tap_call_per_clock): a
// host command on a manager whose engine is the tap's wrapper of the do-nothing
// engine, less the same command on a manager of that engine, per engine call.
// (An untapped command costs less than one read of the clock, so the tapped one
// is measured by what the tap adds, not by a ratio to the untapped one.)
//
// Every entry of a timed run is stored: the run starts with the tap's rings
// written out and records fewer entries than a ring holds, and a run in which
// the tap dropped one is an error. (A run that outpaced the writer would time
// the dropping of entries, which costs less than storing them.)
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/AllocationCounter.h"
#include "bench/Comparison.h"
#include "bench/JoinResults.h"
#include "bench/NullEngine.h"
#include "bench/NullHost.h"
#include "manager/RtcManager.h"
#include "tap/Recorder.h"
#include "tap/TapListener.h"
#include "tap/TapObjects.h"

namespace lumo_bench {
namespace {

// The transcript of the run, in a folder of its own, capped so that a long run
// rotates instead of filling the disk.
std::filesystem::path TranscriptFolder() { return std::filesystem::temp_directory_path() / "lumo-bench-tap"; }

// The rings together, and the entries a thread records in one timed run: of
// at most 112 bytes each, they fill less than its ring (a sixteenth).
constexpr char kBufferBytes[] = "67108864";
constexpr int kEntriesPerRun = 30000;

OrvoRTCSdk::OrvoEngine* TapEngine(OrvoRTCSdk::OrvoEngine* engine) { return tap::WrapEngine(engine, "engine1"); }

struct Taps {
  Taps() {
    std::filesystem::create_directories(TranscriptFolder());
    // Set once, while the static is built and before the tap's recorder reads
    // them; a benchmark thread that arrives meanwhile waits for the static.
    // NOLINTBEGIN(concurrency-mt-unsafe)
    setenv("ORVO_TAP_TRANSCRIPT", (TranscriptFolder() / "bench.transcript").c_str(), 0);
    setenv("ORVO_TAP_MAX_BYTES", "16777216", 0);
    setenv("ORVO_TAP_BUFFER_BYTES", kBufferBytes, 1);
    // NOLINTEND(concurrency-mt-unsafe)
    relay->SetTarget(&heard);
    heard.SetListener(host);
    plain.Init("logs", 2);
    plain.SetLocalView(&window);
    WrapCreatedEngines(TapEngine);
    tapped.Init("logs", 2);
    WrapCreatedEngines(nullptr);
    tapped.SetLocalView(&window);
  }

  std::shared_ptr<NullHost> host = std::make_shared<NullHost>();
  tessaro::lumo::RtcManager heard;
  tap::ListenerRelay* relay = tap::NewRelay(1);  // lives as long as the process, as the tap's do
  int window = 0;
  tessaro::lumo::RtcManager plain;
  tessaro::lumo::RtcManager tapped;
};

Taps& TheTaps() {
  static Taps taps;
  return taps;
}

// Writes out the tap's rings before a timed run (on the first thread, before
// any thread starts timing) and makes the run an error if the tap dropped an
// entry during it.
class StoredEntriesOnly {
 public:
  explicit StoredEntriesOnly(benchmark::State& state) : state_(state) {
    TheTaps();  // the tap's settings are set before its recorder starts
    if (state.thread_index() == 0) {
      tap::Recorder::Get().Flush();
      droppedBefore = tap::Recorder::Get().dropped();
    }
  }
  StoredEntriesOnly(const StoredEntriesOnly&) = delete;
  StoredEntriesOnly& operator=(const StoredEntriesOnly&) = delete;
  ~StoredEntriesOnly() {
    if (tap::Recorder::Get().dropped() != droppedBefore) {
      state_.SkipWithError("the tap dropped entries: the run did not time storing them");
    }
  }

 private:
  static inline std::uint64_t droppedBefore = 0;  // written before the threads' timing starts
  benchmark::State& state_;
};

void RelayLibrary(benchmark::State& state) {
  const StoredEntriesOnly stored(state);
  FireJoinResults(state, *TheTaps().relay);
}
void RelayBaseline(benchmark::State& state) { FireJoinResults(state, TheTaps().heard); }

void Preview(benchmark::State& state, tessaro::lumo::RtcMediaManager& manager) {
  tessaro::lumo::RtcMediaManager* host = Opaque(&manager);
  const std::uint64_t before = AllocationsOnThisThread();
  for (auto _ : state) {
    benchmark::DoNotOptimize(host->StartPreview());
  }
  ReportAllocations(state, before);
}

constexpr int kEngineCallsPerCommand = 3;  // StartPreview: three engine calls

// Wall nanoseconds of `commands` previews on the manager, none timed by the
// benchmark itself.
double PreviewNanos(tessaro::lumo::RtcMediaManager& manager, benchmark::IterationCount commands) {
  tessaro::lumo::RtcMediaManager* host = Opaque(&manager);
  const auto start = std::chrono::steady_clock::now();
  for (benchmark::IterationCount i = 0; i < commands; ++i) {
    benchmark::DoNotOptimize(host->StartPreview());
  }
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// Tapped previews, timed; then as many untapped ones in the same run, and the
// difference per engine call reported as "added_ns", the figure of the row.
void CallLibrary(benchmark::State& state) {
  const StoredEntriesOnly stored(state);
  const auto start = std::chrono::steady_clock::now();
  Preview(state, TheTaps().tapped);
  const double tapped = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  const double plain = PreviewNanos(TheTaps().plain, state.iterations());
  state.counters["added_ns"] = (tapped - plain) / static_cast<double>(state.iterations() * kEngineCallsPerCommand);
}
// One read of the tap's clock.
void CallBaseline(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(tap::Ticks());
  }
}

}  // namespace

std::vector<Comparison> TapComparisons() {
  return {
      {Name("tap_relay", 1), RelayLibrary, RelayBaseline, 1, kEntriesPerRun},
      {Name("tap_relay", 8), RelayLibrary, RelayBaseline, 8, kEntriesPerRun},
      {"tap_call_per_clock", CallLibrary, CallBaseline, 1, kEntriesPerRun / kEngineCallsPerCommand},
  };
}

}  // namespace lumo_bench
