// The vendor's engine library behind the tap: loaded on first use from a second
// name beside the tap (libOrvoRTCSdk.vendor.so, OrvoRTCSdk.vendor.dll), its
// operations looked up by their exported names.
#pragma once

#include <string>

namespace tap {

// A vendor's member function returning R, called through a plain pointer with the
// object first. Member functions of the engine are thiscall on 32-bit Windows;
// g++ applies the attribute to a plain function's type too, and says so under
// -Wpedantic.
#if defined(_WIN32) && defined(__i386__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
template <typename R, typename... Params>
using MemberFunction = R(__attribute__((thiscall)) *)(Params...);
#pragma GCC diagnostic pop
#else
template <typename R, typename... Params>
using MemberFunction = R (*)(Params...);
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
