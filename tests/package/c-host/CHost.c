/* A C host linked against an installed package with its test kit: the C interface
 * lumo_media_c and the stand-in's C control lumo_sim_control. With the stand-in's
 * small-engine behaviour on it joins a channel, and passes when the join result
 * and the remote user's arrival reached its callbacks and the stand-in traced the
 * engine's EnterChannel. ./dev.sh package builds it with cc and pkg-config, and
 * with CMake (CMakeLists.txt beside it). */
#include <stdio.h>
#include <string.h>

#include "capi/lumo_media_c.h"
#include "capi/testkit/SimControlC.h"

/* What reached the callbacks; written on the engine thread, read on the host's
 * thread once simc_stop_engine_threads() has joined it. */
typedef struct heard {
  int32_t join_result;
  char channel[32];
  int remote_users;
} heard;

static void LUMO_C_CALL on_join(void* user, int32_t result, const char* channel, int32_t length, int32_t elapsed) {
  heard* h = (heard*)user;
  printf("event -> on_join_channel_result(%d, \"%.*s\", %d)\n", (int)result, (int)length, channel, (int)elapsed);
  h->join_result = result;
  snprintf(h->channel, sizeof h->channel, "%.*s", (int)length, channel);
}

static void LUMO_C_CALL on_user(void* user, const char* user_id, int32_t length, int32_t value) {
  heard* h = (heard*)user;
  printf("event -> on_user_value_event_a(\"%.*s\", %d)\n", (int)length, user_id, (int)value);
  ++h->remote_users;
}

static int failures;

static void expect(const char* what, int holds) {
  printf("%s %s\n", holds ? "ok    " : "FAILED", what);
  failures += !holds;
}

int main(void) {
  static char trace[16384];
  heard h = {-99, "", 0};
  lumo_event_table table;
  lumo_join_info info;
  int32_t result = -99;
  lumo_media* media;

  simc_reset();
  simc_set_behaviour(1);
  media = lumo_create_instance();
  memset(&table, 0, sizeof table);
  table.size = sizeof table;
  table.on_join_channel_result = on_join;
  table.on_user_value_event_a = on_user;
  expect("lumo_set_listener", lumo_set_listener(media, &table, &h) == LUMO_OK);
  expect("lumo_init", lumo_init(media, "logs", -1, 2) == LUMO_OK);
  memset(&info, 0, sizeof info);
  info.size = sizeof info;
  info.text_c.data = "channel-1";
  info.text_c.length = -1;
  expect("lumo_join_channel", lumo_join_channel(media, &info) == LUMO_OK);
  /* Delivers what the stand-in queued on its engine thread, then stops it. */
  simc_stop_engine_threads();
  expect("the join answered with 0 for channel-1", h.join_result == 0 && strcmp(h.channel, "channel-1") == 0);
  expect("one remote user arrived", h.remote_users == 1);
  expect("lumo_leave_channel answered 0", lumo_leave_channel(media, &result) == LUMO_OK && result == 0);
  expect("lumo_set_listener(NULL)", lumo_set_listener(media, NULL, NULL) == LUMO_OK);
  lumo_release_instance(media);
  simc_stop_engine_threads();
  expect("the engine traced", simc_take_trace(trace, (int32_t)sizeof trace) < (int32_t)sizeof trace);
  expect("the stand-in entered the channel", strstr(trace, ".EnterChannel(") != NULL);
  printf("c-host: session %s\n", failures == 0 ? "passed" : "failed");
  return failures == 0 ? 0 : 1;
}
