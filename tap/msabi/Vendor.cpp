#include "tap/msabi/Vendor.h"

#include "tap/msabi/Platform.h"
#include "tap/msabi/Recorder.h"
#include "tap/msabi/VendorNames.h"

namespace tap::msabi {
namespace {

void* theVendor = nullptr;
bool theVendorLooked = false;

// The names found missing so far (the tap's own constants), each noted once.
constexpr int kMissingKept = 32;
const char* theMissing[kMissingKept];
int theMissingCount = 0;

// Whether `name` was found missing before; keeps it otherwise. The caller holds the lock.
bool MissingBefore(const char* name) {
  for (int i = 0; i < theMissingCount; ++i) {
    if (strcmp(theMissing[i], name) == 0) {
      return true;
    }
  }
  if (theMissingCount < kMissingKept) {
    theMissing[theMissingCount++] = name;
  }
  return false;
}

}  // namespace

// The vendor DLL's function of that name, or null; what is missing is noted once.
void* VendorSymbol(const char* name) {
  if (!theVendorLooked) {
    ::msabi::Locked locked;
    if (!theVendorLooked) {
      char path[600];
      _snprintf(path, sizeof path, "%sOrvoRTCSdk.vendor.dll", TapFolder());
      theVendor = LoadLibraryA(path);
      theVendorLooked = true;
      if (theVendor == nullptr) {
        char note[700];
        _snprintf(note, sizeof note, "the vendor library %s is missing: LoadLibraryA failed, error %lu", path,
                  GetLastError());
        Note(note);
      }
    }
  }
  if (theVendor == nullptr) {
    return nullptr;
  }
  void* symbol = GetProcAddress(theVendor, name);
  if (symbol == nullptr) {
    bool before = false;
    {
      ::msabi::Locked locked;
      before = MissingBefore(name);
    }
    if (!before) {
      char note[400];
      _snprintf(note, sizeof note, "the vendor library OrvoRTCSdk.vendor.dll lacks %s", name);
      Note(note);
    }
  }
  return symbol;
}

bool VendorComplete() {
  static int complete = -1;
  if (complete < 0) {
    bool all = true;
    for (const char* name : kRequired) {
      all = VendorSymbol(name) != nullptr && all;
    }
    complete = all ? 1 : 0;
  }
  return complete == 1;
}

}  // namespace tap::msabi
