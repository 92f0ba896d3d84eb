/* Each kind of bad input gives its documented answer, calls no engine operation
 * and crashes nothing. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "tests/capi/Fixture.h"
#include "tests/capi/Recorder.h"

#define COUNT(array) (sizeof(array) / sizeof((array)[0]))

/* The broker's client checks records, buffers and out-pointers itself and
 * keeps the detail of those; a text's checks run in the broker, whose detail
 * comes back named as the broker's. */
#if defined(LUMO_C_BROKERED)
#define IN_CLIENT(detail) (detail)
#define IN_BROKER(status, detail) ("the broker answered " #status ": " detail)
#else
#define IN_CLIENT(detail) (detail)
#define IN_BROKER(status, detail) (detail)
#endif

/* One bad call, its answer and how lumo_last_error_detail begins (NULL: not
 * checked here). */
typedef struct bad_call {
  const char* name;
  int32_t (*call)(lumo_media* media);
  int32_t answer;
  const char* detail;
} bad_call;

static const char kNullHandleDetail[] =
    "the lumo_media handle is NULL; pass the handle that lumo_open_instance or lumo_create_instance gave";

static lumo_join_info join_info(void) {
  lumo_join_info info;
  memset(&info, 0, sizeof info);
  info.size = sizeof info;
  info.text_c.data = "room";
  info.text_c.length = -1;
  return info;
}
static const lumo_share_region kRegion = {sizeof(lumo_share_region), 1, 2, 3, 4, 5};

/* ---- A NULL handle: every function ---- */

static int32_t null_init(lumo_media* m) { return lumo_init(m, "logs", -1, 1); }
static int32_t null_uninit(lumo_media* m) { return lumo_uninit(m); }
static int32_t null_local_view(lumo_media* m) { return lumo_set_local_view(m, NULL); }
static int32_t null_remote_view(lumo_media* m) { return lumo_set_remote_view(m, "u", -1, NULL); }
static int32_t null_screen_view(lumo_media* m) { return lumo_set_screen_view(m, NULL); }
static int32_t null_profile(lumo_media* m) { return lumo_set_video_profile(m, 0); }
static int32_t null_start(lumo_media* m) {
  int32_t r;
  return lumo_start_preview(m, &r);
}
static int32_t null_stop(lumo_media* m) { return lumo_stop_preview(m, NULL); }
static int32_t null_join(lumo_media* m) {
  const lumo_join_info info = join_info();
  return lumo_join_channel(m, &info);
}
static int32_t null_leave(lumo_media* m) { return lumo_leave_channel(m, NULL); }
static int32_t null_show_video(lumo_media* m) { return lumo_show_remote_video(m, "u", -1, NULL); }
static int32_t null_hide_video(lumo_media* m) { return lumo_hide_remote_video(m, "u", -1); }
static int32_t null_show_screen(lumo_media* m) { return lumo_show_remote_screen(m, "u", -1, NULL); }
static int32_t null_hide_screen(lumo_media* m) { return lumo_hide_remote_screen(m, "u", -1, NULL); }
static int32_t null_listener(lumo_media* m) { return lumo_set_listener(m, recorder_table(), NULL); }
static int32_t null_recording_list(lumo_media* m) {
  lumo_list* list = (lumo_list*)&list;
  const int32_t status = lumo_get_recording_devices(m, &list);
  return list == NULL ? status : 99; /* the list is set to NULL on an error */
}
static int32_t null_current_recording(lumo_media* m) {
  char buffer[8];
  return lumo_get_current_recording_device(m, buffer, sizeof buffer);
}
static int32_t null_select_recording(lumo_media* m) { return lumo_set_current_recording_device(m, "d", -1, NULL); }
static int32_t null_recording_level(lumo_media* m) { return lumo_set_recording_level(m, 1); }
static int32_t null_get_recording_level(lumo_media* m) { return lumo_get_recording_level(m, NULL); }
static int32_t null_playout_list(lumo_media* m) {
  lumo_list* list = NULL;
  return lumo_get_playout_devices(m, &list);
}
static int32_t null_current_playout(lumo_media* m) { return lumo_get_current_playout_device(m, NULL, 0); }
static int32_t null_select_playout(lumo_media* m) { return lumo_set_current_playout_device(m, "d", -1, NULL); }
static int32_t null_playout_level(lumo_media* m) { return lumo_set_playout_level(m, 1); }
static int32_t null_get_playout_level(lumo_media* m) { return lumo_get_playout_level(m, NULL); }
static int32_t null_camera_list(lumo_media* m) {
  lumo_list* list = NULL;
  return lumo_get_camera_devices(m, &list);
}
static int32_t null_current_camera(lumo_media* m) { return lumo_get_current_camera(m, NULL, 0); }
static int32_t null_select_camera(lumo_media* m) { return lumo_set_current_camera(m, "d", -1, NULL); }
static int32_t null_command_a(lumo_media* m) { return lumo_forward_engine_command_a(m, 1, 2, NULL); }
static int32_t null_command_b(lumo_media* m) { return lumo_forward_engine_command_b(m, 1, 2, NULL); }
static int32_t null_command_c(lumo_media* m) { return lumo_forward_engine_command_c(m, 1, NULL); }
static int32_t null_sources(lumo_media* m) {
  lumo_list* list = NULL;
  return lumo_get_screen_share_sources(m, 2, &list);
}
static int32_t null_share_a(lumo_media* m) { return lumo_share_screen_source_a(m, 1, &kRegion, NULL); }
static int32_t null_share_b(lumo_media* m) { return lumo_share_screen_source_b(m, 1, &kRegion, NULL); }
static int32_t null_command_d(lumo_media* m) { return lumo_forward_engine_command_d(m, NULL); }
static int32_t null_command_e(lumo_media* m) { return lumo_forward_engine_command_e(m, 1, NULL); }
static int32_t null_command_f(lumo_media* m) { return lumo_forward_engine_command_f(m, 1, 2, 3, NULL); }

static const bad_call kNullHandle[] = {
    {"Init", null_init, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"Uninit", null_uninit, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"SetLocalView", null_local_view, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"SetRemoteView", null_remote_view, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"SetScreenView", null_screen_view, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"SetVideoProfile", null_profile, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"StartPreview", null_start, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"StopPreview", null_stop, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"JoinChannel", null_join, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"LeaveChannel", null_leave, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"ShowRemoteVideo", null_show_video, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"HideRemoteVideo", null_hide_video, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"ShowRemoteScreen", null_show_screen, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"HideRemoteScreen", null_hide_screen, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"SetListener", null_listener, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"GetRecordingDevices", null_recording_list, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"GetCurrentRecordingDevice", null_current_recording, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"SetCurrentRecordingDevice", null_select_recording, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"SetRecordingLevel", null_recording_level, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"GetRecordingLevel", null_get_recording_level, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"GetPlayoutDevices", null_playout_list, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"GetCurrentPlayoutDevice", null_current_playout, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"SetCurrentPlayoutDevice", null_select_playout, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"SetPlayoutLevel", null_playout_level, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"GetPlayoutLevel", null_get_playout_level, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"GetCameraDevices", null_camera_list, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"GetCurrentCamera", null_current_camera, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"SetCurrentCamera", null_select_camera, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"ForwardEngineCommandA", null_command_a, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"ForwardEngineCommandB", null_command_b, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"ForwardEngineCommandC", null_command_c, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"GetScreenShareSources", null_sources, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"ShareScreenSourceA", null_share_a, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"ShareScreenSourceB", null_share_b, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"ForwardEngineCommandD", null_command_d, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"ForwardEngineCommandE", null_command_e, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
    {"ForwardEngineCommandF", null_command_f, LUMO_ERROR_NULL_ARGUMENT, kNullHandleDetail},
};

/* ---- Bad arguments with a valid handle ---- */

static int32_t null_buffer_with_capacity(lumo_media* m) { return lumo_get_current_camera(m, NULL, 8); }
static int32_t negative_capacity(lumo_media* m) {
  char buffer[8];
  return lumo_get_current_camera(m, buffer, -1);
}
static int32_t null_list_pointer(lumo_media* m) { return lumo_get_camera_devices(m, NULL); }
static int32_t null_join_info(lumo_media* m) { return lumo_join_channel(m, NULL); }
static int32_t null_region(lumo_media* m) { return lumo_share_screen_source_a(m, 1, NULL, NULL); }
static int32_t null_text_of_length(lumo_media* m) { return lumo_set_current_camera(m, NULL, 3, NULL); }
static int32_t null_text_nul_terminated(lumo_media* m) { return lumo_show_remote_video(m, NULL, -1, NULL); }
static int32_t length_minus_two(lumo_media* m) { return lumo_set_current_camera(m, "cam", -2, NULL); }
static int32_t length_int32_min(lumo_media* m) { return lumo_init(m, "logs", INT32_MIN, 1); }
static int32_t join_text_length_minus_two(lumo_media* m) {
  lumo_join_info info = join_info();
  info.list_item.data = "item";
  info.list_item.length = -2;
  return lumo_join_channel(m, &info);
}
static int32_t join_null_text_of_length(lumo_media* m) {
  lumo_join_info info = join_info();
  info.text_a.length = 1;
  return lumo_join_channel(m, &info);
}
static int32_t join_size_zero(lumo_media* m) {
  lumo_join_info info = join_info();
  info.size = 0;
  return lumo_join_channel(m, &info);
}
static int32_t join_size_one_short(lumo_media* m) {
  lumo_join_info info = join_info();
  info.size = LUMO_JOIN_INFO_SIZE_V1 - 1;
  return lumo_join_channel(m, &info);
}
static int32_t region_size_of_its_size_field(lumo_media* m) {
  lumo_share_region region = kRegion;
  region.size = sizeof region.size;
  return lumo_share_screen_source_b(m, 1, &region, NULL);
}
static int32_t table_size_one_short(lumo_media* m) {
  lumo_event_table table = *recorder_table();
  table.size = LUMO_EVENT_TABLE_SIZE_V1 - 1;
  return lumo_set_listener(m, &table, NULL);
}

static const bad_call kBadArguments[] = {
    {"NullBufferWithCapacity", null_buffer_with_capacity, LUMO_ERROR_NULL_ARGUMENT,
     IN_CLIENT("the buffer is NULL with capacity 8; pass a buffer of that many bytes, or capacity 0 to learn the "
               "length")},
    {"NegativeCapacity", negative_capacity, LUMO_ERROR_LENGTH,
     IN_CLIENT("the buffer's capacity is -1; pass its size in bytes, or 0 to learn the length only")},
    {"NullListPointer", null_list_pointer, LUMO_ERROR_NULL_ARGUMENT,
     IN_CLIENT("list is NULL; pass the address of a lumo_list* to receive the answer")},
    {"NullJoinInfo", null_join_info, LUMO_ERROR_NULL_ARGUMENT,
     IN_CLIENT("the lumo_join_info is NULL; pass one with .size = sizeof(lumo_join_info)")},
    {"NullShareRegion", null_region, LUMO_ERROR_NULL_ARGUMENT,
     IN_CLIENT("the lumo_share_region is NULL; pass one with .size = sizeof(lumo_share_region)")},
    {"NullTextWithLength", null_text_of_length, LUMO_ERROR_NULL_ARGUMENT,
     IN_BROKER(LUMO_ERROR_NULL_ARGUMENT,
               "a text is NULL with length 3; pass the text, or NULL with length 0 for the empty text")},
    {"NullTextNulTerminated", null_text_nul_terminated, LUMO_ERROR_NULL_ARGUMENT,
     IN_BROKER(LUMO_ERROR_NULL_ARGUMENT, "a text is NULL with length -1; ")},
    {"LengthMinusTwo", length_minus_two, LUMO_ERROR_LENGTH,
     IN_BROKER(LUMO_ERROR_LENGTH,
               "a text's length is -2; pass its length in bytes, or -1 for a text that ends at its first NUL")},
    {"LengthInt32Min", length_int32_min, LUMO_ERROR_LENGTH,
     IN_BROKER(LUMO_ERROR_LENGTH, "a text's length is -2147483648; ")},
    {"JoinTextLengthMinusTwo", join_text_length_minus_two, LUMO_ERROR_LENGTH,
     IN_BROKER(LUMO_ERROR_LENGTH, "a text's length is -2; ")},
    {"JoinNullTextWithLength", join_null_text_of_length, LUMO_ERROR_NULL_ARGUMENT,
     IN_BROKER(LUMO_ERROR_NULL_ARGUMENT, "a text is NULL with length 1; ")},
    {"JoinInfoSizeZero", join_size_zero, LUMO_ERROR_RECORD_SIZE,
     IN_CLIENT("the lumo_join_info's size is 0; set .size = sizeof(lumo_join_info) (")},
    {"JoinInfoSizeOneShort", join_size_one_short, LUMO_ERROR_RECORD_SIZE, IN_CLIENT("the lumo_join_info's size is ")},
    {"ShareRegionSizeOfItsSizeField", region_size_of_its_size_field, LUMO_ERROR_RECORD_SIZE,
     IN_CLIENT("the lumo_share_region's size is 4; set .size = sizeof(lumo_share_region) (")},
    {"EventTableSizeOneShort", table_size_one_short, LUMO_ERROR_RECORD_SIZE,
     IN_CLIENT("the lumo_event_table's size is ")},
};

/* Nothing reaches the engine, and a listener registered before still hears. */
static void check_answer_and_no_call(const bad_call* bad, int null_handle) {
  recorder host;
  recorder_init(&host);
  fixture_engine();
  lumo_set_listener(fixture_media(), recorder_table(), &host);
  simc_set_active_device(SIMC_CAMERA, "camera");
  CHECK_INT(bad->call(null_handle ? NULL : fixture_media()), bad->answer);
  if (bad->detail != NULL) {
    CHECK_LINES(check_format("%s\n", lumo_last_error_detail()), check_format("%s*", bad->detail));
    /* A call that succeeds leaves it. */
    CHECK_INT(lumo_set_video_profile(fixture_media(), 1), LUMO_OK);
    CHECK_LINES(check_format("%s\n", lumo_last_error_detail()), check_format("%s*", bad->detail));
  }
  CHECK_NO_CALLS();
  simc_fire_event("SignalEventA");
  CHECK_TEXT(recorder_take(&host), "OnSignalEventA()\n");
  lumo_set_listener(fixture_media(), NULL, NULL);
  recorder_destroy(&host);
}

static void with_null_handle(const void* data) { check_answer_and_no_call((const bad_call*)data, 1); }
static void with_bad_argument(const void* data) { check_answer_and_no_call((const bad_call*)data, 0); }

/* ---- Edges that are not errors ---- */

static void capacity_zero_gives_length_and_writes_nothing(const void* data) {
  char buffer[4] = "xyz";
  (void)data;
  fixture_engine();
  simc_set_active_device(SIMC_RECORDING, "microphone");
  CHECK_INT(lumo_get_current_recording_device(fixture_media(), buffer, 0), 10);
  CHECK_INT(lumo_get_current_recording_device(fixture_media(), NULL, 0), 10);
  CHECK_TEXT(buffer, "xyz");
  CHECK_CALLS("audio1.GetActiveRecordingDevice()", "audio1.GetActiveRecordingDevice()");
}

static void null_text_of_length_zero_is_the_empty_text(const void* data) {
  (void)data;
  fixture_engine();
  CHECK_INT(lumo_set_current_playout_device(fixture_media(), NULL, 0, NULL), LUMO_OK);
  CHECK_CALLS("audio1.SetActivePlayoutDevice(\"\")");
}

static void null_result_pointer_runs_the_operation(const void* data) {
  (void)data;
  fixture_engine();
  CHECK_INT(lumo_forward_engine_command_d(fixture_media(), NULL), LUMO_OK);
  CHECK_CALLS("engine1.EngineCommandD()");
}

static void null_table_leaves_no_listener(const void* data) {
  recorder host;
  (void)data;
  recorder_init(&host);
  fixture_engine();
  lumo_set_listener(fixture_media(), recorder_table(), &host);
  CHECK_INT(lumo_set_listener(fixture_media(), NULL, &host), LUMO_OK);
  simc_fire_event("SignalEventB");
  CHECK_TEXT(recorder_take(&host), "");
  recorder_destroy(&host);
}

static void null_release_and_free_do_nothing(const void* data) {
  (void)data;
  fixture_engine();
  lumo_release_instance(NULL);
  lumo_list_free(NULL);
  CHECK_NO_CALLS();
}

int main(int argc, char** argv) {
  static char names[COUNT(kNullHandle)][64];
  check_case cases[COUNT(kNullHandle) + COUNT(kBadArguments) + 8];
  size_t count = 0, i;
  for (i = 0; i < COUNT(kNullHandle); ++i) {
    snprintf(names[i], sizeof names[i], "NullHandle/%s", kNullHandle[i].name);
    cases[count++] = (check_case){names[i], with_null_handle, &kNullHandle[i]};
  }
  for (i = 0; i < COUNT(kBadArguments); ++i) {
    cases[count++] = (check_case){kBadArguments[i].name, with_bad_argument, &kBadArguments[i]};
  }
  cases[count++] =
      (check_case){"CapacityZeroGivesLengthAndWritesNothing", capacity_zero_gives_length_and_writes_nothing, NULL};
  cases[count++] = (check_case){"NullTextOfLengthZeroIsTheEmptyText", null_text_of_length_zero_is_the_empty_text, NULL};
  cases[count++] = (check_case){"NullResultPointerRunsTheOperation", null_result_pointer_runs_the_operation, NULL};
  cases[count++] = (check_case){"NullTableLeavesNoListener", null_table_leaves_no_listener, NULL};
  cases[count++] = (check_case){"NullReleaseAndFreeDoNothing", null_release_and_free_do_nothing, NULL};
  return check_run(cases, count, argc, argv);
}
