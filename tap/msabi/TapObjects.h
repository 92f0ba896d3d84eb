// The Microsoft-ABI tap's engine objects, as the g++ tap's tap/TapObjects.h: each
// wraps the vendor's object of the same class, forwards every operation to it
// unchanged and records the call with its arguments and its answer. Objects are
// named as the stand-ins name their own (engine1, audio1, video1, devices1,
// sources1). The engine and its relay live as long as the process.
#pragma once

#include "engine/OrvoEngine.h"

namespace tap::msabi {

// The wrapper of a vendor engine, created by OrvoEngine::Create; `name` is set
// to its name, which lives as long as the wrapper.
OrvoRTCSdk::OrvoEngine* WrapEngine(OrvoRTCSdk::OrvoEngine* vendor, const char** name);

}  // namespace tap::msabi
