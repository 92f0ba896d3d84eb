// The little of the C runtime and of kernel32 that the Microsoft-ABI stand-in
// engine uses. It is built with clang-cl against wine's import libraries and has
// no C++ standard library (Microsoft's cannot be had here), and wine's windows.h
// does not compile as C++ with clang-cl, so the few functions are declared here.
#pragma once

#include <stddef.h>

extern "C" {
void* __cdecl malloc(size_t size);
void* __cdecl realloc(void* block, size_t size);
void __cdecl free(void* block);
size_t __cdecl strlen(const char* text);
void* __cdecl memcpy(void* to, const void* from, size_t size);
int __cdecl _snprintf(char* buffer, size_t capacity, const char* format, ...);

struct CriticalSection {
  void* debugInfo;
  long lockCount;
  long recursionCount;
  void* owningThread;
  void* lockSemaphore;
  unsigned long spinCount;
};
__declspec(dllimport) void __stdcall InitializeCriticalSection(CriticalSection* section);
__declspec(dllimport) void __stdcall EnterCriticalSection(CriticalSection* section);
__declspec(dllimport) void __stdcall LeaveCriticalSection(CriticalSection* section);
typedef unsigned long(__stdcall* ThreadStart)(void* argument);
__declspec(dllimport) void* __stdcall CreateThread(void* attributes, size_t stackSize, ThreadStart start,
                                                   void* argument, unsigned long flags, unsigned long* threadId);
__declspec(dllimport) void* __stdcall CreateEventA(void* attributes, int manualReset, int initialState,
                                                   const char* name);
__declspec(dllimport) int __stdcall SetEvent(void* event);
__declspec(dllimport) unsigned long __stdcall WaitForSingleObject(void* handle, unsigned long milliseconds);
__declspec(dllimport) int __stdcall CloseHandle(void* handle);
__declspec(dllimport) unsigned long __stdcall GetCurrentThreadId();
}

namespace msabi {

// Initialises the one lock; the DLL's entry point calls it at load.
void InitializeLock();

// Holds the stand-in's one lock for its scope.
class Locked {
 public:
  Locked();
  ~Locked();
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

// A heap copy of a NUL-terminated text (null stays null).
char* CopyText(const char* text);

}  // namespace msabi
