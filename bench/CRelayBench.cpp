// Relays through the C interface against the C++ relay, both in the product's
// library as a host loads it: the manager is the one of liblumo_media
// (CreateInstance), which lumo_media_c's handle wraps, and the engine's events
// reach it through the engine's listener base.
//   relay_c_text_<N>t  the join result from N threads at once to a C callback that
//                      does nothing, registered with lumo_set_listener (manager,
//                      table listener, call gate, callback), against the same
//                      manager with a C++ listener that does nothing (NullHost).
// The manager is one for both sides: each run registers its own side's listener
// before the loop starts.
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/Comparison.h"
#include "bench/JoinResults.h"
#include "bench/NullHost.h"
#include "capi/lumo_media_c.h"
#include "entry/LumoMedia.h"

namespace lumo_bench {
namespace {

using Engine = OrvoRTCSdk::OrvoEngineEventListener;

void LUMO_C_CALL IgnoreJoinResult(void* /*user*/, int32_t /*result*/, const char* /*channel*/,
                                  int32_t /*channelLength*/, int32_t /*elapsed*/) {}

void LUMO_C_CALL CountJoinResult(void* user, int32_t /*result*/, const char* /*channel*/, int32_t /*channelLength*/,
                                 int32_t /*elapsed*/) {
  ++*static_cast<int*>(user);
}

lumo_event_table TableWith(decltype(lumo_event_table::on_join_channel_result) onJoinChannelResult) {
  lumo_event_table table{};
  table.size = sizeof table;
  table.on_join_channel_result = onJoinChannelResult;
  return table;
}

struct CRelays {
  CRelays() : manager(CreateInstance()), media(lumo_create_instance()) {
    // One event through a counting table shows that the handle wraps this manager.
    int heard = 0;
    const lumo_event_table counting = TableWith(CountJoinResult);
    wrapsManager = lumo_set_listener(media, &counting, &heard) == LUMO_OK;
    static_cast<Engine*>(manager)->OnJoinChannelResult(0, kChannel, 1);
    wrapsManager = wrapsManager && heard == 1 && lumo_set_listener(media, nullptr, nullptr) == LUMO_OK;
  }

  tessaro::lumo::RtcManager* manager;
  lumo_media* media;
  bool wrapsManager = false;
  const lumo_event_table ignoring = TableWith(IgnoreJoinResult);
  std::shared_ptr<NullHost> host = std::make_shared<NullHost>();
};

CRelays& TheCRelays() {
  static CRelays relays;
  return relays;
}

// Registers the side's listener on the first thread; the others wait for it at
// the start of the loop.
void FireThroughCInterface(benchmark::State& state) {
  CRelays& relays = TheCRelays();
  if (!relays.wrapsManager) {
    state.SkipWithError("events to CreateInstance's manager do not reach the C interface's table");
    return;
  }
  if (state.thread_index() == 0 && lumo_set_listener(relays.media, &relays.ignoring, nullptr) != LUMO_OK) {
    state.SkipWithError("lumo_set_listener failed");
    return;
  }
  FireJoinResults(state, *relays.manager);
}

void FireThroughCppListener(benchmark::State& state) {
  CRelays& relays = TheCRelays();
  if (state.thread_index() == 0) {
    lumo_set_listener(relays.media, nullptr, nullptr);
    relays.manager->SetListener(relays.host);
  }
  FireJoinResults(state, *relays.manager);
}

}  // namespace

std::vector<Comparison> CRelayComparisons() {
  std::vector<Comparison> rows;
  for (const int threads : {1, 8, 64}) {
    rows.push_back({Name("relay_c_text", threads), FireThroughCInterface, FireThroughCppListener, threads});
  }
  return rows;
}

}  // namespace lumo_bench
