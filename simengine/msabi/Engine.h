// What the Microsoft-ABI stand-in's control functions need of its engines.
#pragma once

#include <stddef.h>

#include "engine/OrvoEngine.h"
#include "engine/OrvoEngineEventListener.h"

namespace simengine::msabi {

// The listener registered on the last engine created (null if none), with that
// engine's last channel copied into `channel`.
OrvoRTCSdk::OrvoEngineEventListener* LastListener(char* channel, size_t capacity);

// The listener registered on `engine` now (null if none); `engine` is one of the
// stand-in's, which are never destroyed.
OrvoRTCSdk::OrvoEngineEventListener* ListenerOf(OrvoRTCSdk::OrvoEngine* engine);

}  // namespace simengine::msabi
