// A vendor library that exports the engine's Create and nothing else, for the
// tap's refusal of a vendor library that lacks a name.
#include "engine/OrvoEngine.h"

namespace OrvoRTCSdk {

OrvoEngine* OrvoEngine::Create(const char* /*config*/) { return nullptr; }

}  // namespace OrvoRTCSdk
