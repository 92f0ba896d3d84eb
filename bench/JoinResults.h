// The event that the relay rows fire: the engine's join result with a channel
// name that fits std::string's own buffer, so that relaying it allocates nothing.
#pragma once

#include <benchmark/benchmark.h>

#include "engine/OrvoEngineEventListener.h"

namespace lumo_bench {

// Twelve bytes.
inline constexpr char kChannel[] = "channel-0012";
static_assert(sizeof(kChannel) - 1 == 12);

// Calls `listener`'s OnJoinChannelResult(0, kChannel, 1) once per iteration,
// through the engine's listener base as the engine calls it, and reports the
// allocations per event. One function, out of line, for both sides of every row
// that fires join results, so that every side runs the same loop code at the
// same address.
void FireJoinResults(benchmark::State& state, OrvoRTCSdk::OrvoEngineEventListener& listener);

}  // namespace lumo_bench
