/*
 * Times one virtual call per iteration through an opaque pointer, and reads the thread's
 * allocation count just before the loop so that earlier setup is left out.
 */
#include "bench/JoinResults.h"

#include <cstdint>

#include "bench/AllocationCounter.h"
#include "bench/Comparison.h"

namespace lumo_bench {

[[gnu::noinline]] void FireJoinResults(benchmark::State& state, OrvoRTCSdk::OrvoEngineEventListener& listener) {
  OrvoRTCSdk::OrvoEngineEventListener* engine = Opaque(&listener);
  const std::uint64_t before = AllocationsOnThisThread();
  for (auto _ : state) {
    engine->OnJoinChannelResult(0, kChannel, 1);
  }
  ReportAllocations(state, before);
}

}  // namespace lumo_bench
