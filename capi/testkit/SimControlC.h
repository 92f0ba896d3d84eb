/* A C view of the stand-in engine's control interface (simengine/SimControl.h),
 * for tests of hosts written in C or any language with a C foreign-function
 * interface: the C interface's own tests, the Python session and the C hosts.
 * Library lumo_sim_control, installed with the test kit beside the stand-in
 * (LumoMedia::lumo_sim_control, pkg-config lumo_media_testkit); never part of
 * the product.
 *
 * Texts out follow the C interface's rule: the length needed is returned; the
 * buffer holds the text when it fits, else the empty text.
 *
 * STATUSES. Every function that takes arguments answers SIMC_OK or, for a bad
 * argument, one of the SIMC_ERROR_ codes below, having changed nothing; no
 * exception leaves these functions. Through the broker (lumo_sim_control_remote)
 * the same codes come back, and -1 also means that no test kit is there. */
#ifndef LUMO_SIM_CONTROL_C_H
#define LUMO_SIM_CONTROL_C_H

#include <stdint.h>

#if defined(_WIN32)
#define SIMC_CALL __cdecl
#if defined(SIMC_BUILD)
#define SIMC_API __declspec(dllexport)
#else
#define SIMC_API __declspec(dllimport)
#endif
#else
#define SIMC_CALL
#define SIMC_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The stand-in's list kinds. */
enum { SIMC_RECORDING = 0, SIMC_PLAYOUT = 1, SIMC_CAMERA = 2, SIMC_SCREEN_SOURCES = 3 };

/* The statuses. */
enum {
  SIMC_OK = 0,
  /* No such engine operation or event name, no engine listener yet, or (through
   * the broker) no test kit. */
  SIMC_ERROR_UNKNOWN = -1,
  /* A required pointer is NULL. */
  SIMC_ERROR_NULL_ARGUMENT = -2,
  /* A kind, count, length or capacity outside its range. */
  SIMC_ERROR_INVALID_ARGUMENT = -3,
  /* Memory ran out, or another failure inside the test kit. */
  SIMC_ERROR_INTERNAL = -4
};

SIMC_API void SIMC_CALL simc_reset(void);
/* The trace since the last look, one call per line, each ending in '\n'; cleared
 * only when it fitted into the buffer. A status below 0 for a negative capacity
 * or a NULL buffer with a capacity above 0. */
SIMC_API int32_t SIMC_CALL simc_take_trace(char* buffer, int32_t capacity);
/* The result of every later call of the named engine operation (one answering an
 * int, e.g. "BeginPreview"); SIMC_ERROR_UNKNOWN for any other name. */
SIMC_API int32_t SIMC_CALL simc_set_result(const char* operation, int32_t result);
/* The items {firsts[i], seconds[i]} of lists of that kind handed out from now on;
 * count 0 (arrays may be NULL) for none. */
SIMC_API int32_t SIMC_CALL simc_set_list(int32_t kind, const char* const* firsts, const char* const* seconds,
                                         int32_t count);
/* GetCount's answer for lists of that kind, whatever their items (any value). */
SIMC_API int32_t SIMC_CALL simc_set_list_count(int32_t kind, int32_t count);
SIMC_API int32_t SIMC_CALL simc_set_null_list(int32_t kind, int32_t null_list);
/* The active device's text of kind SIMC_RECORDING, SIMC_PLAYOUT or SIMC_CAMERA. */
SIMC_API int32_t SIMC_CALL simc_set_active_device(int32_t kind, const char* text);
SIMC_API int32_t SIMC_CALL simc_set_null_create(int32_t null_create);
/* kind 0: the audio device manager, 1: the video one. */
SIMC_API int32_t SIMC_CALL simc_set_null_device_manager(int32_t kind, int32_t null_manager);
/* The small engine's behaviour (a join answered from an engine thread of its own). */
SIMC_API void SIMC_CALL simc_set_behaviour(int32_t on);
SIMC_API void SIMC_CALL simc_stop_engine_threads(void);
/* How the trace writes a pointer, and a text of `length` bytes (-1: up to a NUL);
 * a status below 0 for a bad text or buffer. */
SIMC_API int32_t SIMC_CALL simc_format_pointer(const void* pointer, char* buffer, int32_t capacity);
SIMC_API int32_t SIMC_CALL simc_format_text(const char* text, int32_t length, char* buffer, int32_t capacity);
/* Delivers the named sample event (one per engine callback the manager relays,
 * e.g. "JoinChannelResult") to the last engine's listener, on the calling thread.
 * 0 when delivered; SIMC_ERROR_UNKNOWN for an unknown name or no listener,
 * SIMC_ERROR_NULL_ARGUMENT for NULL. */
SIMC_API int32_t SIMC_CALL simc_fire_event(const char* name);

#ifdef __cplusplus
}
#endif

#endif /* LUMO_SIM_CONTROL_C_H */
