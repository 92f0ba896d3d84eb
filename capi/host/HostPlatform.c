#include "capi/host/HostPlatform.h"

#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>

struct host_signal {
  HANDLE event;
};

void* host_open_library(const char* path) { return (void*)LoadLibraryA(path); }

void (*host_find_function(void* library, const char* name))(void) {
  return (void (*)(void))GetProcAddress((HMODULE)library, name);
}

unsigned long host_thread_id(void) { return (unsigned long)GetCurrentThreadId(); }

host_signal* host_signal_new(void) {
  host_signal* signal = (host_signal*)malloc(sizeof *signal);
  if (signal != NULL) {
    signal->event = CreateEventA(NULL, TRUE, FALSE, NULL);
  }
  return signal;
}

void host_signal_raise(host_signal* signal) { SetEvent(signal->event); }

int host_signal_wait(host_signal* signal, int seconds) {
  return WaitForSingleObject(signal->event, (DWORD)seconds * 1000u) == WAIT_OBJECT_0;
}

#else
#include <dlfcn.h>
#include <pthread.h>
#include <time.h>

struct host_signal {
  pthread_mutex_t lock;
  pthread_cond_t raised_changed;
  int raised;
};

void* host_open_library(const char* path) { return dlopen(path, RTLD_NOW); }

void (*host_find_function(void* library, const char* name))(void) {
  void (*function)(void) = NULL;
  void* symbol = dlsym(library, name);
  /* Object and function pointers have one size on the platforms dlsym serves. */
  memcpy(&function, &symbol, sizeof function);
  return function;
}

unsigned long host_thread_id(void) { return (unsigned long)pthread_self(); }

host_signal* host_signal_new(void) {
  host_signal* signal = (host_signal*)malloc(sizeof *signal);
  if (signal != NULL) {
    pthread_mutex_init(&signal->lock, NULL);
    pthread_cond_init(&signal->raised_changed, NULL);
    signal->raised = 0;
  }
  return signal;
}

void host_signal_raise(host_signal* signal) {
  pthread_mutex_lock(&signal->lock);
  signal->raised = 1;
  pthread_cond_broadcast(&signal->raised_changed);
  pthread_mutex_unlock(&signal->lock);
}

int host_signal_wait(host_signal* signal, int seconds) {
  struct timespec until;
  int raised;
  clock_gettime(CLOCK_REALTIME, &until);
  until.tv_sec += seconds;
  pthread_mutex_lock(&signal->lock);
  while (!signal->raised && pthread_cond_timedwait(&signal->raised_changed, &signal->lock, &until) == 0) {
  }
  raised = signal->raised;
  pthread_mutex_unlock(&signal->lock);
  return raised;
}
#endif
