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

#ifdef __cplusplus
}
#endif

#endif /* LUMO_SIM_CONTROL_REMOTE_H */
