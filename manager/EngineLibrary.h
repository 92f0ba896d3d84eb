// The file the engine library was loaded from, for the detail of a failed start-up.
#pragma once

#include <string>

namespace tessaro::lumo {

// The path of the library that holds OrvoEngine::Create, as the system's loader
// names it; "" when it names none or memory runs out. Never throws.
std::string EngineLibraryFile() noexcept;

}  // namespace tessaro::lumo
