/* The seam between the C host and the stand-in engine: the three things a test
 * host needs that no real host does. They are plain cdecl C functions, looked up
 * by name in one library, so that any stand-in engine offering the same three
 * can take the place of the default one without touching the host:
 *
 *   void    set_behaviour(int32_t on)      the stand-in answers a join from an
 *                                          engine thread of its own
 *   void    stop_engine_threads(void)      delivers what is queued, then stops
 *                                          that thread
 *   int32_t take_trace(char* buffer, int32_t capacity)
 *                                          the engine calls since the last look,
 *                                          one per line; returns the length needed
 *                                          and clears them only when they fitted
 *
 * By default they come from the test kit's lumo_sim_control library as
 * simc_set_behaviour, simc_stop_engine_threads and simc_take_trace; the host's
 * command line may name another library and other names. */
#ifndef LUMO_C_HOST_ENGINE_CONTROL_H
#define LUMO_C_HOST_ENGINE_CONTROL_H

#include <stdint.h>

#if defined(_WIN32)
#define ENGINE_CONTROL_CALL __cdecl
#else
#define ENGINE_CONTROL_CALL
#endif

typedef struct engine_control {
  void(ENGINE_CONTROL_CALL* set_behaviour)(int32_t on);
  void(ENGINE_CONTROL_CALL* stop_engine_threads)(void);
  int32_t(ENGINE_CONTROL_CALL* take_trace)(char* buffer, int32_t capacity);
} engine_control;

/* The library and the three names, in the order of engine_control. */
typedef struct engine_control_names {
  const char* library;
  const char* functions[3];
} engine_control_names;

extern const engine_control_names kDefaultEngineControl;

/* 0 when the library and all three functions were found. */
int engine_control_load(const engine_control_names* names, engine_control* control);

#endif /* LUMO_C_HOST_ENGINE_CONTROL_H */
