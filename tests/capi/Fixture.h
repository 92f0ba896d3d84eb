/* The shared instance through the C interface, on the stand-in engine. */
#ifndef LUMO_C_FIXTURE_H
#define LUMO_C_FIXTURE_H

#include "capi/lumo_media_c.h"
#include "capi/testkit/SimControlC.h"
#include "tests/capi/Check.h"

/* The one handle of the process. */
lumo_media* fixture_media(void);

/* A fresh start: no listener, no windows, profile 1, the stand-in reset, then
 * lumo_init("logs", 1) on a new engine (engine1, audio1, video1); its calls are
 * forgotten. */
void fixture_engine(void);
/* The same fresh start, leaving the manager without an engine. */
void fixture_no_engine(void);

/* The engine-library calls since the last look, one per line. */
const char* fixture_calls(void);

#define CHECK_CALLS(...) CHECK_LINES(fixture_calls(), __VA_ARGS__)
#define CHECK_NO_CALLS() CHECK_TEXT(fixture_calls(), "")

#endif /* LUMO_C_FIXTURE_H */
