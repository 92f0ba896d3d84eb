/* The test kit's C control answers every bad argument with its status, changes
 * nothing then, and lets no exception out; in process and through the broker. */
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "tests/capi/Fixture.h"

#define COUNT(array) (sizeof(array) / sizeof((array)[0]))

/* One call of the control and its answer. */
typedef struct control_call {
  const char* name;
  int32_t (*call)(void);
  int32_t answer;
} control_call;

static const char* const kOne[] = {"one"};
static const char* const kNullEntry[] = {NULL};

static int32_t misspelt_result(void) { return simc_set_result("BeginPreveiw", 1); }
static int32_t count_result(void) { return simc_set_result("GetCount", 1); }
static int32_t null_result(void) { return simc_set_result(NULL, 1); }
static int32_t known_result(void) { return simc_set_result("BeginPreview", 1); }
static int32_t misspelt_hang(void) { return simc_set_hang("BeginPreveiw"); }
static int32_t count_hang(void) { return simc_set_hang("GetCount"); }
static int32_t null_hang(void) { return simc_set_hang(NULL); }
static int32_t list_kind_above(void) { return simc_set_list(SIMC_SCREEN_SOURCES + 1, kOne, kOne, 1); }
static int32_t list_kind_below(void) { return simc_set_list(-1, kOne, kOne, 1); }
static int32_t list_negative_count(void) { return simc_set_list(SIMC_CAMERA, kOne, kOne, -1); }
static int32_t list_null_arrays(void) { return simc_set_list(SIMC_CAMERA, NULL, NULL, 1); }
static int32_t list_null_entry(void) { return simc_set_list(SIMC_CAMERA, kNullEntry, kOne, 1); }
static int32_t list_empty(void) { return simc_set_list(SIMC_CAMERA, NULL, NULL, 0); }
static int32_t list_count_kind(void) { return simc_set_list_count(9, 1); }
static int32_t list_count_negative(void) { return simc_set_list_count(SIMC_PLAYOUT, -5); }
static int32_t null_list_kind(void) { return simc_set_null_list(-2, 1); }
static int32_t active_device_of_sources(void) { return simc_set_active_device(SIMC_SCREEN_SOURCES, "screen"); }
static int32_t active_device_null(void) { return simc_set_active_device(SIMC_CAMERA, NULL); }
static int32_t device_manager_kind(void) { return simc_set_null_device_manager(2, 1); }
static int32_t trace_negative_capacity(void) {
  char buffer[4];
  return simc_take_trace(buffer, -1);
}
static int32_t trace_null_buffer(void) { return simc_take_trace(NULL, 8); }
static int32_t pointer_null_buffer(void) { return simc_format_pointer(&kOne, NULL, 8); }
static int32_t text_null(void) {
  char buffer[16];
  return simc_format_text(NULL, -1, buffer, sizeof buffer);
}
static int32_t text_length_minus_two(void) {
  char buffer[16];
  return simc_format_text("abc", -2, buffer, sizeof buffer);
}
static int32_t text_negative_capacity(void) { return simc_format_text("abc", -1, NULL, -3); }
static int32_t event_unknown(void) { return simc_fire_event("NoSuchEvent"); }
static int32_t event_null(void) { return simc_fire_event(NULL); }

static const control_call kCalls[] = {
    {"SetResultMisspelt", misspelt_result, SIMC_ERROR_UNKNOWN},
    {"SetResultOfGetCount", count_result, SIMC_ERROR_UNKNOWN},
    {"SetResultNullName", null_result, SIMC_ERROR_NULL_ARGUMENT},
    {"SetResultKnown", known_result, SIMC_OK},
    {"SetHangMisspelt", misspelt_hang, SIMC_ERROR_UNKNOWN},
    {"SetHangOfGetCount", count_hang, SIMC_ERROR_UNKNOWN},
    {"SetHangNullName", null_hang, SIMC_ERROR_NULL_ARGUMENT},
    {"SetListKindAbove", list_kind_above, SIMC_ERROR_INVALID_ARGUMENT},
    {"SetListKindBelow", list_kind_below, SIMC_ERROR_INVALID_ARGUMENT},
    {"SetListNegativeCount", list_negative_count, SIMC_ERROR_INVALID_ARGUMENT},
    {"SetListNullArrays", list_null_arrays, SIMC_ERROR_NULL_ARGUMENT},
    {"SetListNullEntry", list_null_entry, SIMC_ERROR_NULL_ARGUMENT},
    {"SetListEmptyWithNullArrays", list_empty, SIMC_OK},
    {"SetListCountKind", list_count_kind, SIMC_ERROR_INVALID_ARGUMENT},
    {"SetListCountNegativeIsAValue", list_count_negative, SIMC_OK},
    {"SetNullListKind", null_list_kind, SIMC_ERROR_INVALID_ARGUMENT},
    {"SetActiveDeviceOfScreenSources", active_device_of_sources, SIMC_ERROR_INVALID_ARGUMENT},
    {"SetActiveDeviceNullText", active_device_null, SIMC_ERROR_NULL_ARGUMENT},
    {"SetNullDeviceManagerKind", device_manager_kind, SIMC_ERROR_INVALID_ARGUMENT},
    {"TakeTraceNegativeCapacity", trace_negative_capacity, SIMC_ERROR_INVALID_ARGUMENT},
    {"TakeTraceNullBuffer", trace_null_buffer, SIMC_ERROR_NULL_ARGUMENT},
    {"FormatPointerNullBuffer", pointer_null_buffer, SIMC_ERROR_NULL_ARGUMENT},
    {"FormatTextNullText", text_null, SIMC_ERROR_NULL_ARGUMENT},
    {"FormatTextLengthMinusTwo", text_length_minus_two, SIMC_ERROR_INVALID_ARGUMENT},
    {"FormatTextNegativeCapacity", text_negative_capacity, SIMC_ERROR_INVALID_ARGUMENT},
    {"FireEventUnknownName", event_unknown, SIMC_ERROR_UNKNOWN},
    {"FireEventNullName", event_null, SIMC_ERROR_NULL_ARGUMENT},
};

/* What the stand-in answers now: the camera list's first id, and command D's
 * result, which the bad calls name. */
static const char* stand_in_state(void) {
  lumo_list* list = NULL;
  int32_t result = 0;
  const char* state;
  CHECK_INT(lumo_get_camera_devices(fixture_media(), &list), LUMO_OK);
  CHECK_INT(lumo_forward_engine_command_d(fixture_media(), &result), LUMO_OK);
  state = check_format("%d items, first %s; D answers %d", (int)list->count,
                       list->count > 0 ? list->items[0].first : "-", (int)result);
  lumo_list_free(list);
  fixture_calls();
  return state;
}

/* The answer and no engine call; after a refusal the stand-in answers as before. */
static void answers_and_changes_nothing(const void* data) {
  const control_call* call = (const control_call*)data;
  const char* before;
  fixture_engine();
  before = stand_in_state();
  CHECK_INT(call->call(), call->answer);
  CHECK_NO_CALLS();
  if (call->answer != SIMC_OK) {
    CHECK_TEXT(stand_in_state(), before);
  }
}

int main(int argc, char** argv) {
  check_case cases[COUNT(kCalls)];
  size_t i;
  for (i = 0; i < COUNT(kCalls); ++i) {
    cases[i] = (check_case){kCalls[i].name, answers_and_changes_nothing, &kCalls[i]};
  }
  return check_run(cases, COUNT(kCalls), argc, argv);
}
