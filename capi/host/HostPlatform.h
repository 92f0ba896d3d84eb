/* The little the C host needs from its platform: loading a library at run time
 * and a thread's id. Windows and POSIX. */
#ifndef LUMO_C_HOST_PLATFORM_H
#define LUMO_C_HOST_PLATFORM_H

/* NULL when the library cannot be loaded. */
void* host_open_library(const char* path);
/* NULL when the library has no such function. */
void (*host_find_function(void* library, const char* name))(void);
unsigned long host_thread_id(void);

#endif /* LUMO_C_HOST_PLATFORM_H */
