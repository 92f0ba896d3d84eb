// The vendor's DLL behind the Microsoft-ABI tap: OrvoRTCSdk.vendor.dll beside
// the tap, loaded on first use, its functions looked up by their exported names
// (tap/msabi/VendorNames.h), as the g++ tap's tap/Vendor.h.
#pragma once

namespace tap::msabi {

// The vendor DLL's function of that name, or null: a missing DLL or a missing
// name is noted once in the transcript and on the error stream.
void* VendorSymbol(const char* name);

// The function as a pointer of type F, or null.
template <typename F>
F Vendor(const char* name) {
  return reinterpret_cast<F>(VendorSymbol(name));
}

// Whether the vendor DLL exports every name the tap requires; each missing one is noted.
bool VendorComplete();

}  // namespace tap::msabi
