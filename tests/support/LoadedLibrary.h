// The one run-time loader of this repository's tests and checks: loads a library
// as a host does (dlopen, or LoadLibraryA on Windows), looks up the two entry
// points by name and unloads the library when destroyed.
#pragma once

#include <string>

#include "entry/LumoMedia.h"

namespace lumo_test {

class LoadedLibrary {
 public:
  explicit LoadedLibrary(const std::string& path);
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  ~LoadedLibrary() { Unload(); }

  bool loaded() const { return handle_ != nullptr; }
  // Why loading failed; empty when loaded.
  const std::string& error() const { return error_; }

  // Null when the name is not exported.
  CreateInstanceFunction createInstance() const;
  ReleaseInstanceFunction releaseInstance() const;

  void Unload();

  // Whether the library is still mapped in the process, loaded by anyone.
  static bool IsMapped(const std::string& path);

 private:
  void* Lookup(const char* name) const;

  void* handle_ = nullptr;  // an HMODULE on Windows
  std::string error_;
};

}  // namespace lumo_test
