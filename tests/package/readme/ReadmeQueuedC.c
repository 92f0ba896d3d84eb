/* The queued-delivery C fragment of docs/queued-delivery.md ("Events on the host's
 * own thread"), compiled as written inside a complete C host. tests/package/readme-snippets.sh
 * writes the fragment to readme_queued.inc beside a copy of this file named host.c,
 * builds it with the README's cc and pkg-config lines against an install with its
 * test kit, and runs it.
 *
 * This file supplies what the fragment calls the host's own: media, on_join and
 * my_state. After the fragment it starts the engine, joins, sleeps in poll() on
 * the fragment's handle and dispatches; it passes when on_join ran once, on this
 * thread, with 0 for queued-room. */
#define _POSIX_C_SOURCE 200809L

#include <poll.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "capi/lumo_media_c.h"
#include "capi/testkit/SimControlC.h"

typedef struct join_state {
  pthread_t host_thread;
  int calls;
  int on_host_thread;
  int32_t result;
  char channel[32];
} join_state;

static void LUMO_C_CALL on_join(void* user, int32_t result, const char* channel, int32_t length, int32_t elapsed) {
  join_state* state = (join_state*)user;
  (void)elapsed;
  ++state->calls;
  state->on_host_thread = pthread_equal(pthread_self(), state->host_thread);
  state->result = result;
  snprintf(state->channel, sizeof state->channel, "%.*s", (int)length, channel);
}

int main(void) {
  join_state state;
  join_state* my_state = &state;
  lumo_media* media;
  lumo_join_info info = {.size = sizeof info, .text_c = {"queued-room", -1}};
  struct pollfd entry;
  int ready;

  memset(&state, 0, sizeof state);
  state.host_thread = pthread_self();
  state.result = -99;
  simc_reset();
  simc_set_behaviour(1);
  media = lumo_create_instance();
  {
#include "readme_queued.inc"
    lumo_init(media, "logs", -1, 2);
    lumo_join_channel(media, &info);
    /* The stand-in's engine thread answers; poll() wakes once the answer is queued. */
    entry.fd = fd;
    entry.events = POLLIN;
    ready = poll(&entry, 1, 10000);
    if (ready == 1) {
      lumo_dispatch_events(media, 64, 0, &counts);
    }
    close(fd);
  }
  simc_stop_engine_threads();
  lumo_set_listener(media, NULL, NULL);
  lumo_release_instance(media);
  if (state.calls == 1 && state.on_host_thread && state.result == 0 && strcmp(state.channel, "queued-room") == 0) {
    printf("readme queued C session: passed (on_join on the dispatching thread)\n");
    return 0;
  }
  printf("readme queued C session: failed (calls %d, on the host's thread %d, result %d, channel \"%s\")\n",
         state.calls, state.on_host_thread, (int)state.result, state.channel);
  return 1;
}
