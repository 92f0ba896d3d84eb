/*
 * Wraps library loading, symbol lookup and thread ids in one set of functions, implemented once
 * with the Win32 API and once with dlfcn and pthreads.
 */
#include "capi/host/HostPlatform.h"

#include <string.h>

#if defined(_WIN32)
#include <windows.h>

void* host_open_library(const char* path) { return (void*)LoadLibraryA(path); }

void (*host_find_function(void* library, const char* name))(void) {
  return (void (*)(void))GetProcAddress((HMODULE)library, name);
}

unsigned long host_thread_id(void) { return (unsigned long)GetCurrentThreadId(); }

#else
#include <dlfcn.h>
#include <pthread.h>

/* RTLD_NOW resolves the library's undefined symbols during loading, so a missing one fails here
   and not at a later call. */
void* host_open_library(const char* path) { return dlopen(path, RTLD_NOW); }

void (*host_find_function(void* library, const char* name))(void) {
  void (*function)(void) = NULL;
  void* symbol = dlsym(library, name);
  /* Object and function pointers have one size on the platforms dlsym serves. */
  memcpy(&function, &symbol, sizeof function);
  return function;
}

unsigned long host_thread_id(void) { return (unsigned long)pthread_self(); }
#endif
