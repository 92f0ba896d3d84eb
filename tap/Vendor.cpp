#include "tap/Vendor.h"

#include <mutex>
#include <set>

#include "tap/Recorder.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace tap {
namespace {

struct Library {
  void* handle = nullptr;
  std::string error;
};

Library Load() {
  Library library;
  const std::string path = TapDirectory() + VendorFileName();
#if defined(_WIN32)
  library.handle = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
  if (library.handle == nullptr) {
    library.error = "LoadLibraryA failed, error " + std::to_string(GetLastError());
  }
#else
  // The vendor binds its own names first where the sanitizers allow it; where
  // not, VendorOwn finds the vendor's own functions behind the tap's.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  constexpr int kBindOwnFirst = 0;
#else
  constexpr int kBindOwnFirst = RTLD_DEEPBIND;
#endif
  library.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | kBindOwnFirst);
  if (library.handle == nullptr) {
    const char* error = dlerror();
    library.error = error != nullptr ? error : "dlopen failed";
  }
#endif
  if (library.handle == nullptr) {
    Recorder::Get().Note("the vendor library " + path + " is missing: " + library.error);
  }
  return library;
}

void* Lookup(void* handle, const char* name) {
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
#else
  return dlsym(handle, name);
#endif
}

}  // namespace

std::string TapDirectory() {
  std::string path;
#if defined(_WIN32)
  HMODULE self = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&TapDirectory), &self);
  char name[MAX_PATH] = {};
  GetModuleFileNameA(self, name, MAX_PATH);
  path = name;
  const auto slash = path.find_last_of("\\/");
#else
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&TapDirectory), &info) != 0 && info.dli_fname != nullptr) {
    path = info.dli_fname;
  }
  const auto slash = path.find_last_of('/');
#endif
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

const char* VendorFileName() {
#if defined(_WIN32)
  return "OrvoRTCSdk.vendor.dll";
#else
  return "libOrvoRTCSdk.vendor.so";
#endif
}

void* VendorOwn(void* function) {
#if defined(_WIN32)
  return function;  // a DLL's imports are bound to the DLL they name
#else
  Dl_info self{};
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&TapDirectory), &self) == 0 || dladdr(function, &info) == 0 ||
      info.dli_fbase != self.dli_fbase || info.dli_sname == nullptr) {
    return function;
  }
  void* own = VendorSymbol(info.dli_sname);
  return own != nullptr ? own : function;
#endif
}

void* VendorSymbol(const char* name) {
  static const Library library = Load();
  if (library.handle == nullptr) {
    return nullptr;
  }
  void* symbol = Lookup(library.handle, name);
  if (symbol == nullptr) {
    static std::mutex mutex;
    static std::set<std::string> noted;
    std::lock_guard lock(mutex);
    if (noted.insert(name).second) {
      Recorder::Get().Note(std::string("the vendor library ") + VendorFileName() + " lacks " + name);
    }
  }
  return symbol;
}

}  // namespace tap
