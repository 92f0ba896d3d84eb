#include "remote/broker/TestkitControl.h"

#include <string>
#include <type_traits>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace tessaro::lumo::remote::broker {
namespace {

#if defined(_WIN32)
using Library = HMODULE;

Library Load() {
  std::string path(MAX_PATH, '\0');
  path.resize(GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size())));
  path = path.substr(0, path.find_last_of("\\/") + 1) + "lumo_sim_control.dll";
  return LoadLibraryA(path.c_str());
}

void* Find(Library library, const char* name) { return reinterpret_cast<void*>(GetProcAddress(library, name)); }
#else
using Library = void*;

// Beside the broker, else in an installed test kit's folder beside it, each by its
// whole path: a run path does not serve dlopen() when a sanitizer's runtime
// intercepts it.
Library Load() {
  std::string folder(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", folder.data(), folder.size());
  folder.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  folder.resize(folder.find_last_of('/') + 1);
  for (const char* place : {"", "lumo_media/testkit/"}) {
    if (void* library = dlopen((folder + place + "liblumo_sim_control.so").c_str(), RTLD_NOW)) {
      return library;
    }
  }
  return nullptr;
}

void* Find(Library library, const char* name) { return dlsym(library, name); }
#endif

// A function the library lacks stays null, and its operation answers as without a
// test kit: the Microsoft-ABI stand-in's control offers only a few.
const SimControl* LoadSimControl() {
  static SimControl control;
  Library library = Load();
  if (library == nullptr) {
    return nullptr;
  }
  int found = 0;
  const auto resolve = [&](const char* name, auto*& function) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(Find(library, name));
    found += function != nullptr ? 1 : 0;
  };
  resolve("simc_reset", control.reset);
  resolve("simc_take_trace", control.take_trace);
  resolve("simc_set_result", control.set_result);
  resolve("simc_set_hang", control.set_hang);
  resolve("simc_set_list", control.set_list);
  resolve("simc_set_list_count", control.set_list_count);
  resolve("simc_set_null_list", control.set_null_list);
  resolve("simc_set_active_device", control.set_active_device);
  resolve("simc_set_null_create", control.set_null_create);
  resolve("simc_set_null_device_manager", control.set_null_device_manager);
  resolve("simc_set_behaviour", control.set_behaviour);
  resolve("simc_stop_engine_threads", control.stop_engine_threads);
  resolve("simc_format_pointer", control.format_pointer);
  resolve("simc_format_text", control.format_text);
  resolve("simc_fire_event", control.fire_event);
  return found > 0 ? &control : nullptr;
}

}  // namespace

const SimControl* TheSimControl() {
  static const SimControl* const control = LoadSimControl();
  return control;
}

}  // namespace tessaro::lumo::remote::broker
