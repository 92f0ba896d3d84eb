// The engine's view record in the two forms the manager builds: one that attaches
// a window to a video track (local preview, remote camera, remote screen share)
// and one that detaches whatever window the track had.
#pragma once

#include "engine/OrvoTypes.h"

namespace tessaro::lumo {

// viewHandle = view (null too), displayMode 2, enableFlag 1, every other word zero.
OrvoRTCSdk::EngineViewInfo AttachingViewInfo(void* view);

// viewHandle null, displayMode 0, enableFlag 1, every other word zero.
OrvoRTCSdk::EngineViewInfo ClearedViewInfo();

}  // namespace tessaro::lumo
