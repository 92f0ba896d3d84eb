/*
 * Wraps the platform's loader behind one handle: the constructor fills it or leaves it null with
 * an error text, lookups go through it, and unloading clears it. The entry points are cast to
 * their function types by name, so call them only while the library is loaded.
 */
#include "tests/support/LoadedLibrary.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace lumo_test {

#if defined(_WIN32)

LoadedLibrary::LoadedLibrary(const std::string& path) : handle_(LoadLibraryA(path.c_str())) {
  if (handle_ == nullptr) {
    error_ = "LoadLibraryA(" + path + ") failed, error " + std::to_string(GetLastError());
  }
}

void LoadedLibrary::Unload() {
  // Clearing the handle makes a second call do nothing, as when the destructor follows an explicit
  // Unload().
  if (handle_ != nullptr) {
    FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
  }
}

bool LoadedLibrary::IsMapped(const std::string& path) { return GetModuleHandleA(path.c_str()) != nullptr; }

void* LoadedLibrary::Lookup(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

#else

// RTLD_NOW makes unresolved functions fail here rather than at their first call.
LoadedLibrary::LoadedLibrary(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (handle_ == nullptr) {
    error_ = dlerror();
  }
}

void LoadedLibrary::Unload() {
  if (handle_ != nullptr) {
    dlclose(handle_);
    handle_ = nullptr;
  }
}

bool LoadedLibrary::IsMapped(const std::string& path) {
  // RTLD_NOLOAD loads nothing, but a hit adds a reference, which must be dropped or the check
  // itself would keep the library mapped.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) {
    dlclose(handle);
  }
  return handle != nullptr;
}

void* LoadedLibrary::Lookup(const char* name) const { return dlsym(handle_, name); }

#endif

CreateInstanceFunction LoadedLibrary::createInstance() const {
  return reinterpret_cast<CreateInstanceFunction>(Lookup("CreateInstance"));
}

ReleaseInstanceFunction LoadedLibrary::releaseInstance() const {
  return reinterpret_cast<ReleaseInstanceFunction>(Lookup("ReleaseInstance"));
}

}  // namespace lumo_test
