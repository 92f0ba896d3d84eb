// What the Microsoft-ABI stand-in's control functions need of its engines.
#pragma once

#include <stddef.h>

#include "engine/OrvoEngineEventListener.h"

namespace simengine::msvc {

// The listener registered on the last engine created (null if none), with that
// engine's last channel copied into `channel`.
OrvoRTCSdk::OrvoEngineEventListener* LastListener(char* channel, size_t capacity);

}  // namespace simengine::msvc
