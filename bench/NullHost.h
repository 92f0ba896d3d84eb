// The benchmarks' host listener: the do-nothing listener base that hosts derive
// from. Relays reach its operations through the vtable, as they reach a host's.
#pragma once

#include "events/RtcMediaEventListenerBase.h"

namespace lumo_bench {

class NullHost final : public tessaro::lumo::RtcMediaEventListenerBase {};

}  // namespace lumo_bench
