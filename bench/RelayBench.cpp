// Relays of engine events to a live listener from 1 to 256 threads at once, of a
// dropped event and of the entry list, against UnguardedRelay; and the same text
// relay against the bare call (FloorRelay) and the two obvious safe designs
// (MutexRelay, AtomicWeakRelay). Both sides are called through the engine's
// listener base, as the engine calls them.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/Baselines.h"
#include "bench/Comparison.h"
#include "bench/JoinResults.h"
#include "bench/NullHost.h"
#include "manager/RtcManager.h"
#if defined(_WIN32)
#include "entry/LumoMedia.h"
#endif

namespace lumo_bench {
namespace {

using Engine = OrvoRTCSdk::OrvoEngineEventListener;

// Shared by every thread of a benchmark: one host listener, a manager and an
// unguarded relay that deliver to it, and a manager and a relay with no listener.
// On Windows the manager that delivers is the shipped DLL's (CreateInstance),
// which the C relay rows use too; elsewhere one built into the benchmark.
struct Relays {
  Relays() {
    heard.SetListener(host);
    heardBaseline.SetListener(host);
    floor.SetListener(host.get());
    mutexGuarded.SetListener(host);
    atomicWeak.SetListener(host);
  }

  std::shared_ptr<NullHost> host = std::make_shared<NullHost>();
#if defined(_WIN32)
  tessaro::lumo::RtcManager& heard = *CreateInstance();
#else
  tessaro::lumo::RtcManager heard;
#endif
  tessaro::lumo::RtcManager silent;
  UnguardedRelay heardBaseline;
  UnguardedRelay silentBaseline;
  FloorRelay floor;
  MutexRelay mutexGuarded;
  AtomicWeakRelay atomicWeak;
};

Relays& TheRelays() {
  static Relays relays;
  return relays;
}

// Registers the host on the first thread (another row may have registered its
// own listener with the same manager); the others wait for it at the start of
// the loop.
void TextLibrary(benchmark::State& state) {
  Relays& relays = TheRelays();
  if (state.thread_index() == 0) {
    relays.heard.SetListener(relays.host);
  }
  FireJoinResults(state, relays.heard);
}
void TextBaseline(benchmark::State& state) { FireJoinResults(state, TheRelays().heardBaseline); }
void FloorBaseline(benchmark::State& state) { FireJoinResults(state, TheRelays().floor); }
void MutexBaseline(benchmark::State& state) { FireJoinResults(state, TheRelays().mutexGuarded); }
void AtomicWeakBaseline(benchmark::State& state) { FireJoinResults(state, TheRelays().atomicWeak); }
void DroppedLibrary(benchmark::State& state) { FireJoinResults(state, TheRelays().silent); }
void DroppedBaseline(benchmark::State& state) { FireJoinResults(state, TheRelays().silentBaseline); }

// `count` engine entries whose texts fit std::string's own buffer.
class EntryArray {
 public:
  explicit EntryArray(int count) {
    texts_.reserve(static_cast<std::size_t>(count));
    entries_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      texts_.push_back("entry " + std::to_string(i));
      entries_.push_back({OrvoRTCSdk::String(texts_.back().c_str()), static_cast<std::uint8_t>(i % 2), {}, i, -i});
    }
  }

  const OrvoRTCSdk::EngineEventEntry* data() const { return entries_.data(); }
  int size() const { return static_cast<int>(entries_.size()); }

 private:
  std::vector<std::string> texts_;
  std::vector<OrvoRTCSdk::EngineEventEntry> entries_;
};

void FireEntryLists(benchmark::State& state, Engine& listener, int count) {
  const EntryArray entries(count);
  Engine* engine = Opaque(&listener);
  const std::uint64_t before = AllocationsOnThisThread();
  for (auto _ : state) {
    engine->OnEntryListEvent(entries.data(), entries.size(), 7);
  }
  ReportAllocations(state, before);
}

template <int kCount>
void ListLibrary(benchmark::State& state) {
  FireEntryLists(state, TheRelays().heard, kCount);
}
template <int kCount>
void ListBaseline(benchmark::State& state) {
  FireEntryLists(state, TheRelays().heardBaseline, kCount);
}

}  // namespace

std::vector<Comparison> RelayComparisons() {
  constexpr int kThreadCounts[] = {1, 8, 16, 64, 256};
  std::vector<Comparison> rows;
  const auto perThreadCount = [&](const char* prefix, BenchmarkFunction baseline) {
    for (const int threads : kThreadCounts) {
      rows.push_back({Name(prefix, threads), TextLibrary, baseline, threads});
    }
  };
  perThreadCount("relay_text", TextBaseline);
  rows.push_back({"relay_dropped", DroppedLibrary, DroppedBaseline});
  rows.push_back({"relay_list_16", ListLibrary<16>, ListBaseline<16>});
  rows.push_back({"relay_list_1024", ListLibrary<1024>, ListBaseline<1024>});
  perThreadCount("floor_text", FloorBaseline);
  perThreadCount("mutex_text", MutexBaseline);
  perThreadCount("atomic_weak_text", AtomicWeakBaseline);
  return rows;
}

}  // namespace lumo_bench
