// The Microsoft-ABI tap's own start-up, as the Microsoft-ABI stand-in's
// (simengine/msvc/Runtime.cpp): the DLL entry point, operator new and delete on
// the C runtime's heap, the handler of a pure virtual call, and its one lock. At
// unload (and at process exit) the transcript is written out.
#include "simengine/msvc/Runtime.h"
#include "tap/msvc/Recorder.h"

namespace simengine::msvc {
namespace {

CriticalSection theLock;

}  // namespace

Locked::Locked() { EnterCriticalSection(&theLock); }
Locked::~Locked() { LeaveCriticalSection(&theLock); }

char* CopyText(const char* text) {
  if (text == nullptr) {
    return nullptr;
  }
  const size_t size = strlen(text) + 1;
  char* copy = static_cast<char*>(malloc(size));
  memcpy(copy, text, size);
  return copy;
}

}  // namespace simengine::msvc

void* operator new(size_t size) { return malloc(size == 0 ? 1 : size); }
void operator delete(void* block) noexcept { free(block); }
void operator delete(void* block, size_t /*size*/) noexcept { free(block); }

extern "C" int _fltused = 0;

extern "C" int __cdecl _purecall() { return 0; }

extern "C" int __stdcall _DllMainCRTStartup(void* module, unsigned long reason, void* /*reserved*/) {
  constexpr unsigned long kProcessDetach = 0;
  constexpr unsigned long kProcessAttach = 1;
  if (reason == kProcessAttach) {
    InitializeCriticalSection(&simengine::msvc::theLock);
    tap::msvc::StartRecorder(module);
  } else if (reason == kProcessDetach) {
    tap::msvc::FinishRecording();
  }
  return 1;
}
