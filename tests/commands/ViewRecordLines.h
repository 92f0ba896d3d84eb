// Window handles and the view records as the stand-in engine writes them, shared
// by the preview and remote-view tests.
#pragma once

#include <cstdint>
#include <string>

#include "simengine/SimControl.h"

namespace lumo_test {

// A host window handle; the manager never looks behind it.
inline void* Window(std::uintptr_t value) { return reinterpret_cast<void*>(value); }

inline std::string AttachingRecord(const void* view) {
  return "{viewHandle=" + simengine::FormatPointer(view) + " displayMode=2 enableFlag=1 zeros=yes}";
}

inline std::string ClearedRecord() {
  return "{viewHandle=" + simengine::FormatPointer(nullptr) + " displayMode=0 enableFlag=1 zeros=yes}";
}

}  // namespace lumo_test
