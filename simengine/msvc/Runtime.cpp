// The stand-in's own start-up: the DLL entry point, operator new and delete on
// the C runtime's heap, the handler of a pure virtual call, and its one lock.
#include "simengine/msvc/Runtime.h"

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

// Marks, for the linker, a program that uses floating point (the share regions).
extern "C" int _fltused = 0;

// Entered by a call of a pure virtual function, which the stand-in never makes.
extern "C" int __cdecl _purecall() { return 0; }

// No C runtime start-up runs: the stand-in has no static object that needs one.
extern "C" int __stdcall _DllMainCRTStartup(void* /*module*/, unsigned long reason, void* /*reserved*/) {
  constexpr unsigned long kProcessAttach = 1;
  if (reason == kProcessAttach) {
    InitializeCriticalSection(&simengine::msvc::theLock);
  }
  return 1;
}
