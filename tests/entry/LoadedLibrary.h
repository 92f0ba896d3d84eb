// Loads the built lumo_media library at run time, as a host does, and unloads it
// when destroyed.
#pragma once

#include <string>

#include "entry/LumoMedia.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace lumo_test {

// Owns a single library handle. Copying is deleted because two owners would each release the same
// handle. A failed load does not throw: the handle stays null, which loaded() reports.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(const std::string& path = LUMO_MEDIA_PATH) {
#if defined(_WIN32)
    handle_ = LoadLibraryA(path.c_str());
#else
    // RTLD_NOW resolves every undefined function at load, so a missing one fails here and not at
    // its first call. RTLD_LOCAL keeps the library's symbols out of later symbol resolution.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  ~LoadedLibrary() { Unload(); }

  bool loaded() const { return handle_ != nullptr; }

  CreateInstanceFunction createInstance() const {
    return reinterpret_cast<CreateInstanceFunction>(Lookup("CreateInstance"));
  }
  ReleaseInstanceFunction releaseInstance() const {
    return reinterpret_cast<ReleaseInstanceFunction>(Lookup("ReleaseInstance"));
  }

  // Clearing the handle makes a second call, such as the destructor's, do nothing. Function
  // pointers looked up earlier must not be called after this.
  void Unload() {
    if (handle_ != nullptr) {
#if defined(_WIN32)
      FreeLibrary(handle_);
#else
      dlclose(handle_);
#endif
      handle_ = nullptr;
    }
  }

  // Whether the library is still mapped in the process, loaded by anyone.
  static bool IsMapped(const std::string& path = LUMO_MEDIA_PATH) {
#if defined(_WIN32)
    (void)path;
    return GetModuleHandleA("lumo_media.dll") != nullptr;
#else
    // RTLD_NOLOAD yields a handle only if the library is already resident, but that handle counts
    // as a reference, so it is closed again.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) {
      dlclose(handle);
    }
    return handle != nullptr;
#endif
  }

 private:
  void* Lookup(const char* name) const {
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(handle_, name));
#else
    return dlsym(handle_, name);
#endif
  }

#if defined(_WIN32)
  HMODULE handle_ = nullptr;
#else
  void* handle_ = nullptr;
#endif
};

}  // namespace lumo_test
