/* lumo-c-host: a host written in C that loads lumo_media_c at run time, as a host
 * built with any compiler does, and runs a session on the stand-in engine:
 * Init, devices, preview, join (answered from the engine's thread), leave,
 * release. It prints a transcript:
 *
 *   host  -> a call the host makes on the C interface, and its answer
 *   engine<- each engine call it caused, from the stand-in's trace
 *   event -> an event that reached the host's callbacks, and its thread
 *
 * and exits 0 only when every answer was the expected one.
 *
 *   lumo-c-host [LUMO_MEDIA_C [CONTROL_LIBRARY SET_BEHAVIOUR STOP_THREADS TAKE_TRACE]]
 *
 * The engine control (capi/host/EngineControl.h) is the only tie to the stand-in. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "capi/host/EngineControl.h"
#include "capi/host/HostPlatform.h"
#include "capi/lumo_media_c.h"

#if defined(_WIN32) && !defined(_WIN64)
/* Whichever compiler builds this host sees the records as lumo_media_c.dll does
 * (capi/Layout.cpp pins them for the mingw build). */
typedef char join_number_at_48[offsetof(lumo_join_info, number) == 48 ? 1 : -1];
typedef char join_info_of_64_bytes[sizeof(lumo_join_info) == 64 ? 1 : -1];
typedef char event_table_of_136_bytes[sizeof(lumo_event_table) == 136 ? 1 : -1];
#endif

/* The functions of lumo_media_c the host uses, looked up by name. */
typedef struct lumo_api {
  uint32_t(LUMO_C_CALL* version)(void);
  lumo_media*(LUMO_C_CALL* create_instance)(void);
  void(LUMO_C_CALL* release_instance)(lumo_media*);
  lumo_status(LUMO_C_CALL* init)(lumo_media*, const char*, int32_t, int32_t);
  lumo_status(LUMO_C_CALL* set_listener)(lumo_media*, const lumo_event_table*, void*);
  lumo_status(LUMO_C_CALL* get_recording_devices)(lumo_media*, lumo_list**);
  int32_t(LUMO_C_CALL* get_current_recording_device)(lumo_media*, char*, int32_t);
  lumo_status(LUMO_C_CALL* get_camera_devices)(lumo_media*, lumo_list**);
  lumo_status(LUMO_C_CALL* set_current_camera)(lumo_media*, const char*, int32_t, int32_t*);
  void(LUMO_C_CALL* list_free)(lumo_list*);
  lumo_status(LUMO_C_CALL* set_local_view)(lumo_media*, void*);
  lumo_status(LUMO_C_CALL* start_preview)(lumo_media*, int32_t*);
  lumo_status(LUMO_C_CALL* join_channel)(lumo_media*, const lumo_join_info*);
  lumo_status(LUMO_C_CALL* leave_channel)(lumo_media*, int32_t*);
} lumo_api;

static const char* const kApiNames[] = {
    "lumo_version",
    "lumo_create_instance",
    "lumo_release_instance",
    "lumo_init",
    "lumo_set_listener",
    "lumo_get_recording_devices",
    "lumo_get_current_recording_device",
    "lumo_get_camera_devices",
    "lumo_set_current_camera",
    "lumo_list_free",
    "lumo_set_local_view",
    "lumo_start_preview",
    "lumo_join_channel",
    "lumo_leave_channel",
};

static int load_api(const char* path, lumo_api* api) {
  void (*slots[sizeof kApiNames / sizeof kApiNames[0]])(void);
  size_t i;
  void* library = host_open_library(path);
  if (library == NULL) {
    fprintf(stderr, "cannot load %s\n", path);
    return 1;
  }
  for (i = 0; i < sizeof kApiNames / sizeof kApiNames[0]; ++i) {
    slots[i] = host_find_function(library, kApiNames[i]);
    if (slots[i] == NULL) {
      fprintf(stderr, "%s has no function %s\n", path, kApiNames[i]);
      return 1;
    }
  }
  /* Every member of lumo_api is a function pointer, in the order of kApiNames. */
  memcpy(api, slots, sizeof *api);
  return 0;
}

/* ---- The session ---- */

typedef struct session {
  lumo_api lumo;
  engine_control engine;
  lumo_media* media;
  unsigned long host_thread;
  int remote_user_arrived; /* written on the engine thread, read once it has stopped */
  int failures;
} session;

static void expect(session* s, const char* what, long got, long wanted) {
  if (got != wanted) {
    printf("FAILED: %s gave %ld, expected %ld\n", what, got, wanted);
    ++s->failures;
  }
}

/* Prints the engine calls since the last look. */
static void print_engine_calls(session* s) {
  static char trace[16384];
  char* line = trace;
  if (s->engine.take_trace(trace, (int32_t)sizeof trace) >= (int32_t)sizeof trace) {
    printf("engine<- (more than %u bytes of calls)\n", (unsigned)sizeof trace);
    return;
  }
  while (*line != '\0') {
    char* end = strchr(line, '\n');
    if (end != NULL) {
      *end = '\0';
    }
    printf("engine<- %s\n", line);
    line = end != NULL ? end + 1 : line + strlen(line);
  }
}

static void status_of(session* s, const char* call, lumo_status status) {
  printf("host  -> %s: %s\n", call, status == LUMO_OK ? "LUMO_OK" : "an error");
  expect(s, call, status, LUMO_OK);
  print_engine_calls(s);
}

static const char* thread_name(session* s) {
  return host_thread_id() == s->host_thread ? "the host's thread" : "an engine thread";
}

static void LUMO_C_CALL on_join(void* user, int32_t result, const char* channel, int32_t length, int32_t elapsed) {
  session* s = (session*)user;
  printf("event -> on_join_channel_result(%d, \"%.*s\", %d) on %s\n", (int)result, (int)length, channel, (int)elapsed,
         thread_name(s));
  expect(s, "the join result", result, 0);
  expect(s, "the join result on an engine thread", host_thread_id() != s->host_thread, 1);
}

static void LUMO_C_CALL on_user(void* user, const char* user_id, int32_t length, int32_t value) {
  session* s = (session*)user;
  printf("event -> on_user_value_event_a(\"%.*s\", %d) on %s\n", (int)length, user_id, (int)value, thread_name(s));
  s->remote_user_arrived = 1;
}

static void start(session* s) {
  static lumo_event_table table;
  const uint32_t version = s->lumo.version();
  printf("host  -> lumo_version: %u.%u.%u\n", (unsigned)(version >> 16), (unsigned)((version >> 8) & 255),
         (unsigned)(version & 255));
  s->engine.set_behaviour(1);
  s->media = s->lumo.create_instance();
  printf("host  -> lumo_create_instance: %s\n", s->media != NULL ? "a handle" : "NULL");
  expect(s, "a handle", s->media != NULL, 1);
  memset(&table, 0, sizeof table);
  table.size = sizeof table;
  table.on_join_channel_result = on_join;
  table.on_user_value_event_a = on_user;
  status_of(s, "lumo_set_listener", s->lumo.set_listener(s->media, &table, s));
  status_of(s, "lumo_init(\"logs\", 2)", s->lumo.init(s->media, "logs", -1, 2));
}

/* Prints a list and frees it; copies the first text of its last item into `last`
 * (when not NULL). */
static void print_list(session* s, const char* what, lumo_list* list, char* last, size_t room) {
  int32_t i;
  if (list == NULL) {
    expect(s, what, 0, 1);
    return;
  }
  for (i = 0; i < list->count; ++i) {
    printf("host  <- %s[%d] = {\"%s\", \"%s\"}\n", what, (int)i, list->items[i].first, list->items[i].second);
    if (last != NULL && i == list->count - 1) {
      snprintf(last, room, "%s", list->items[i].first);
    }
  }
  s->lumo.list_free(list);
}

static void devices(session* s) {
  lumo_list* list = NULL;
  char current[64], camera[64] = "";
  int32_t needed, result = -99;
  status_of(s, "lumo_get_recording_devices", s->lumo.get_recording_devices(s->media, &list));
  print_list(s, "recording device", list, NULL, 0);
  needed = s->lumo.get_current_recording_device(s->media, NULL, 0);
  expect(s, "the current device fits", needed < (int32_t)sizeof current, 1);
  s->lumo.get_current_recording_device(s->media, current, (int32_t)sizeof current);
  printf("host  -> lumo_get_current_recording_device: \"%s\" (%d bytes)\n", current, (int)needed);
  print_engine_calls(s);
  status_of(s, "lumo_get_camera_devices", s->lumo.get_camera_devices(s->media, &list));
  print_list(s, "camera", list, camera, sizeof camera);
  status_of(s, "lumo_set_current_camera", s->lumo.set_current_camera(s->media, camera, -1, &result));
  expect(s, "selecting the last camera", result, 0);
}

static void preview_join_leave(session* s) {
  lumo_join_info info;
  int32_t result = -99;
  status_of(s, "lumo_set_local_view(0x10)", s->lumo.set_local_view(s->media, (void*)(uintptr_t)0x10));
  status_of(s, "lumo_start_preview", s->lumo.start_preview(s->media, &result));
  expect(s, "the preview", result, 0);
  memset(&info, 0, sizeof info);
  info.size = sizeof info;
  info.text_c.data = "channel-1";
  info.text_c.length = -1;
  info.number = 7;
  info.list_item.data = "item";
  info.list_item.length = -1;
  status_of(s, "lumo_join_channel(\"channel-1\")", s->lumo.join_channel(s->media, &info));
  /* The answer is queued on the engine's thread; stopping that thread delivers it
   * first, so that it has certainly arrived here, however the threads ran. */
  s->engine.stop_engine_threads();
  expect(s, "the engine's answer to the join", s->remote_user_arrived, 1);
  result = -99;
  status_of(s, "lumo_leave_channel", s->lumo.leave_channel(s->media, &result));
  expect(s, "the leave", result, 0);
}

static void finish(session* s) {
  status_of(s, "lumo_set_listener(NULL)", s->lumo.set_listener(s->media, NULL, NULL));
  s->lumo.release_instance(s->media);
  printf("host  -> lumo_release_instance\n");
  print_engine_calls(s);
  s->engine.stop_engine_threads();
}

int main(int argc, char** argv) {
  static session s;
  engine_control_names control = kDefaultEngineControl;
  const char* library = argc > 1 ? argv[1] :
#if defined(_WIN32)
                                 "lumo_media_c.dll";
#else
                                 "liblumo_media_c.so";
#endif
  if (argc > 2) {
    if (argc != 6) {
      fprintf(stderr, "usage: %s [LUMO_MEDIA_C [CONTROL_LIBRARY SET_BEHAVIOUR STOP_THREADS TAKE_TRACE]]\n", argv[0]);
      return 2;
    }
    control.library = argv[2];
    control.functions[0] = argv[3];
    control.functions[1] = argv[4];
    control.functions[2] = argv[5];
  }
  setvbuf(stdout, NULL, _IONBF, 0);
  if (load_api(library, &s.lumo) != 0 || engine_control_load(&control, &s.engine) != 0) {
    return 1;
  }
  s.host_thread = host_thread_id();
  start(&s);
  devices(&s);
  preview_join_leave(&s);
  finish(&s);
  printf("session %s\n", s.failures == 0 ? "passed" : "failed");
  return s.failures == 0 ? 0 : 1;
}
