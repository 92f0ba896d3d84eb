// What the Microsoft-ABI tap uses of the C runtime and of kernel32 beyond the
// Microsoft-ABI stand-in's own (msabi/Runtime.h): it is built the same
// way, with clang-cl against wine's import libraries and no C++ standard library.
#pragma once

#include <stdarg.h>
#include <stddef.h>

#include "msabi/Runtime.h"

extern "C" {
struct TapFile;
TapFile* __cdecl fopen(const char* path, const char* mode);
int __cdecl fclose(TapFile* file);
char* __cdecl fgets(char* line, int capacity, TapFile* file);
int __cdecl rename(const char* from, const char* to);
int __cdecl remove(const char* path);
char* __cdecl getenv(const char* name);
unsigned long __cdecl strtoul(const char* text, char** end, int base);
int __cdecl strcmp(const char* a, const char* b);
int __cdecl strncmp(const char* a, const char* b, size_t count);
int __cdecl _vsnprintf(char* buffer, size_t capacity, const char* format, va_list arguments);

__declspec(dllimport) void* __stdcall LoadLibraryA(const char* path);
__declspec(dllimport) void* __stdcall GetProcAddress(void* module, const char* name);
__declspec(dllimport) int __stdcall GetModuleHandleExA(unsigned long flags, const char* name, void** module);
__declspec(dllimport) unsigned long __stdcall GetModuleFileNameA(void* module, char* path, unsigned long capacity);
__declspec(dllimport) unsigned long __stdcall GetLastError();
__declspec(dllimport) int __stdcall QueryPerformanceCounter(long long* count);
__declspec(dllimport) int __stdcall QueryPerformanceFrequency(long long* frequency);
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, unsigned long size, unsigned long* written,
                                              void* overlapped);
}

namespace tap::msabi {

// Writes the text and a newline on the error stream, "lumo tap: " first.
void SayOnErrorStream(const char* text);

}  // namespace tap::msabi
