// The stand-in's DLL entry point. No C runtime start-up runs: the stand-in has no
// static object that needs one.
#include "msabi/Runtime.h"

extern "C" int __stdcall _DllMainCRTStartup(void* /*module*/, unsigned long reason, void* /*reserved*/) {
  constexpr unsigned long kProcessAttach = 1;
  if (reason == kProcessAttach) {
    ::msabi::InitializeLock();
  }
  return 1;
}
