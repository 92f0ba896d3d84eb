// What a DLL built without the C++ standard library needs (the stand-in's and
// the Microsoft-ABI tap's): operator new and delete on the C runtime's heap, the
// handler of a pure virtual call, and the one lock. Each DLL has its own entry
// point, which initialises the lock.
#include "msabi/Runtime.h"

namespace msabi {
namespace {

CriticalSection theLock;

}  // namespace

void InitializeLock() { InitializeCriticalSection(&theLock); }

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

}  // namespace msabi

void* operator new(size_t size) { return malloc(size == 0 ? 1 : size); }
void operator delete(void* block) noexcept { free(block); }
void operator delete(void* block, size_t /*size*/) noexcept { free(block); }

// Marks, for the linker, a program that uses floating point (the share regions).
extern "C" int _fltused = 0;

// Entered by a call of a pure virtual function, which the stand-in never makes.
extern "C" int __cdecl _purecall() { return 0; }
