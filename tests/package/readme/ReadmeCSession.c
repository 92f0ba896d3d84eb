/* The C fragment of the README's section "A first C host", compiled as written
 * inside a complete C host. tests/package/readme-snippets.sh writes the fragment
 * to readme_session.inc beside a copy of this file named host.c, builds host.c
 * with the README's own cc and pkg-config line against an install with its test
 * kit, and runs it.
 *
 * This file supplies what the fragment calls the host's own: the callback
 * on_join, the state my_state and wait_for_join. It turns on the stand-in's
 * small-engine behaviour first, and passes when the join was answered with 0 for
 * channel-1 on an engine thread and the stand-in traced the log folder, the join
 * and the leave. */
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "capi/lumo_media_c.h"
#include "capi/testkit/SimControlC.h"

/* The join's answer, handed from the engine thread to the host's thread. */
typedef struct join_state {
  pthread_mutex_t mutex;
  pthread_cond_t answered;
  pthread_t host_thread;
  int calls;
  int on_host_thread;
  int32_t result;
  char channel[32];
} join_state;

static void LUMO_C_CALL on_join(void* user, int32_t result, const char* channel, int32_t length, int32_t elapsed) {
  join_state* state = (join_state*)user;
  (void)elapsed;
  pthread_mutex_lock(&state->mutex);
  ++state->calls;
  state->on_host_thread = pthread_equal(pthread_self(), state->host_thread);
  state->result = result;
  snprintf(state->channel, sizeof state->channel, "%.*s", (int)length, channel);
  pthread_cond_signal(&state->answered);
  pthread_mutex_unlock(&state->mutex);
}

/* Waits until on_join has run, at most 10 seconds: a guard against a hang, the
 * outcome is judged by what arrived. */
static void wait_for_join(join_state* state) {
  struct timespec until;
  int waited = 0;
  clock_gettime(CLOCK_REALTIME, &until);
  until.tv_sec += 10;
  pthread_mutex_lock(&state->mutex);
  while (state->calls == 0 && waited != ETIMEDOUT) {
    waited = pthread_cond_timedwait(&state->answered, &state->mutex, &until);
  }
  pthread_mutex_unlock(&state->mutex);
}

static void readme_session(join_state* my_state) {
#include "readme_session.inc"
}

static int failures;

static void expect(const char* what, int holds) {
  printf("%s %s\n", holds ? "ok    " : "FAILED", what);
  failures += !holds;
}

int main(void) {
  static char trace[65536];
  join_state state;
  int32_t length;

  memset(&state, 0, sizeof state);
  pthread_mutex_init(&state.mutex, NULL);
  pthread_cond_init(&state.answered, NULL);
  state.host_thread = pthread_self();
  state.result = -99;
  simc_reset();
  simc_set_behaviour(1);
  readme_session(&state);
  simc_stop_engine_threads();
  length = simc_take_trace(trace, (int32_t)sizeof trace);

  expect("on_join ran once, on an engine thread", state.calls == 1 && !state.on_host_thread);
  expect("the join was answered with 0 for channel-1", state.result == 0 && strcmp(state.channel, "channel-1") == 0);
  expect("the stand-in's trace fitted", length < (int32_t)sizeof trace);
  expect("the engine logs into logs", strstr(trace, "OrvoEngine::SetLogDirPath(\"logs\")\n") != NULL);
  expect("the engine entered channel-1",
         strstr(trace, ".EnterChannel(") != NULL && strstr(trace, ", \"channel-1\")\n") != NULL);
  expect("the engine left the channel", strstr(trace, ".ExitChannel()\n") != NULL);
  printf("readme C session: %s\n", failures == 0 ? "passed" : "failed");
  return failures == 0 ? 0 : 1;
}
