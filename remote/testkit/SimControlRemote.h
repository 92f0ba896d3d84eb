/* What lumo_sim_control_remote adds to the test kit's C control
 * (capi/testkit/SimControlC.h), whose functions it reaches inside the broker. */
#ifndef LUMO_SIM_CONTROL_REMOTE_H
#define LUMO_SIM_CONTROL_REMOTE_H

#include <stdint.h>

#include "capi/testkit/SimControlC.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The process id of the latest session's broker; -1 without one that serves. */
SIMC_API int32_t SIMC_CALL simc_broker_process_id(void);
/* simc_fire_event(name) `count` times in a row inside the broker, with one call
 * from here: the events stream back to the calling thread. `count`, or -1 when
 * one was not delivered. */
SIMC_API int32_t SIMC_CALL simc_fire_events(const char* name, int32_t count);
/* Fires `count` events inside the broker on a thread of its own, as an engine
 * thread does, and returns at once: names[0], names[1], ... names[names_count-1],
 * then names[0] again, one after another. 0, or -1 when a name is NULL or
 * unknown, a count negative, or posted events still fire. */
SIMC_API int32_t SIMC_CALL simc_post_events(const char* const* names, int32_t names_count, int32_t count);
/* How many events of the last simc_post_events have fired (each returned from
 * the broker's streaming of it); -1 without a broker. */
SIMC_API int32_t SIMC_CALL simc_posted_events(void);

#ifdef __cplusplus
}
#endif

#endif /* LUMO_SIM_CONTROL_REMOTE_H */
