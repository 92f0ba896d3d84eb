// The vendor's engine library behind the tap: loaded on first use from a second
// name beside the tap (libOrvoRTCSdk.vendor.so, OrvoRTCSdk.vendor.dll), its
// operations looked up by their exported names.
#pragma once

#include <string>

namespace tap {

#if defined(_WIN32) && defined(__i386__)
// Member functions of the engine are thiscall on 32-bit Windows.
#define TAP_THISCALL __attribute__((thiscall))
#else
#define TAP_THISCALL
#endif

// The folder of the tap's own library file, with its trailing separator.
std::string TapDirectory();
// The vendor library's file name beside the tap.
const char* VendorFileName();

// The vendor library's exported function of that name, or null: a missing
// library or a missing name is noted once in the transcript and on the error
// stream, naming what is missing.
void* VendorSymbol(const char* name);

// The vendor's own definition of the function at `function`: where the dynamic
// linker bound a vendor's reference to the tap's function of the same name, the
// vendor's function of that name; otherwise `function` itself.
void* VendorOwn(void* function);

// The function as a pointer of type F, or null.
template <typename F>
F Vendor(const char* name) {
  return reinterpret_cast<F>(VendorSymbol(name));
}

}  // namespace tap
