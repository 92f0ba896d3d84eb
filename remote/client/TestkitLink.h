/* The test kit's way into the broker: lumo_sim_control_remote (remote/testkit)
 * reaches the stand-in engine inside the broker of the latest session through
 * this one function of lumo_media_remote, which is never part of the C interface. */
#ifndef LUMO_REMOTE_TESTKIT_LINK_H
#define LUMO_REMOTE_TESTKIT_LINK_H

#include <stdint.h>

#include "capi/lumo_media_c.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Runs test-kit operation `code` (remote/Operations.h) with its ints and texts
 * in the latest session's broker: its status, and its text (if it has one) into
 * the buffer by the TEXTS OUT rule. Opens the first session when there is none
 * yet; -1 when the latest session is lost or none could be opened. */
LUMO_C_API int32_t LUMO_C_CALL lumo_remote_testkit_call(uint16_t code, const int64_t* ints, int32_t int_count,
                                                        const lumo_text* texts, int32_t text_count, char* buffer,
                                                        int32_t capacity);

#ifdef __cplusplus
}
#endif

#endif /* LUMO_REMOTE_TESTKIT_LINK_H */
