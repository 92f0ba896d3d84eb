#include "manager/EngineLibrary.h"

#include "engine/OrvoEngine.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace tessaro::lumo {

std::string EngineLibraryFile() noexcept {
  // A function of the engine library: its address lies in that library's image.
  const auto* const address = reinterpret_cast<const void*>(&OrvoRTCSdk::OrvoEngine::Create);
  try {
#if defined(_WIN32)
    HMODULE module = nullptr;
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCSTR>(address), &module) == 0) {
      return {};
    }
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    return std::string(path, length < MAX_PATH ? length : 0);
#else
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
      return {};
    }
    return info.dli_fname;
#endif
  } catch (...) {
    return {};
  }
}

}  // namespace tessaro::lumo
