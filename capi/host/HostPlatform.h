/* The little the C host needs from its platform: loading a library at run time,
 * a thread's id, and a one-shot signal between threads. Windows and POSIX. */
#ifndef LUMO_C_HOST_PLATFORM_H
#define LUMO_C_HOST_PLATFORM_H

/* NULL when the library cannot be loaded. */
void* host_open_library(const char* path);
/* NULL when the library has no such function. */
void (*host_find_function(void* library, const char* name))(void);
unsigned long host_thread_id(void);

typedef struct host_signal host_signal;
host_signal* host_signal_new(void);
void host_signal_raise(host_signal* signal);
/* 1 when raised within `seconds` (a guard against a hang, not a measurement). */
int host_signal_wait(host_signal* signal, int seconds);

#endif /* LUMO_C_HOST_PLATFORM_H */
