// The Microsoft-ABI tap's DLL entry point: at load the lock and the recorder are
// set up; at unload (and at process exit) the transcript is written out.
#include "msabi/Runtime.h"
#include "tap/msabi/Recorder.h"

extern "C" int __stdcall _DllMainCRTStartup(void* module, unsigned long reason, void* /*reserved*/) {
  constexpr unsigned long kProcessDetach = 0;
  constexpr unsigned long kProcessAttach = 1;
  if (reason == kProcessAttach) {
    ::msabi::InitializeLock();
    tap::msabi::StartRecorder(module);
  } else if (reason == kProcessDetach) {
    tap::msabi::FinishRecording();
  }
  return 1;
}
