#include "tests/capi/Recorder.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "capi/testkit/SimControlC.h"
#include "tests/capi/Check.h"

void recorder_init(recorder* self) {
  memset(self, 0, sizeof *self);
  pthread_mutex_init(&self->lock, NULL);
}

void recorder_destroy(recorder* self) { pthread_mutex_destroy(&self->lock); }

const char* recorder_take(recorder* self) {
  const char* taken;
  pthread_mutex_lock(&self->lock);
  taken = check_format("%s", self->lines);
  self->used = 0;
  self->lines[0] = '\0';
  pthread_mutex_unlock(&self->lock);
  return taken;
}

/* Appends "name(arguments)\n"; the arguments are printf'd. */
static void hear(void* user, const char* name, const char* format, ...) {
  recorder* self = (recorder*)user;
  char arguments_text[1024];
  va_list arguments;
  va_start(arguments, format);
  /* va_start is just above; the analyzer loses it here. */
  /* NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized) */
  vsnprintf(arguments_text, sizeof arguments_text, format, arguments);
  va_end(arguments);
  pthread_mutex_lock(&self->lock);
  snprintf(self->lines + self->used, sizeof self->lines - self->used, "%s(%s)\n", name, arguments_text);
  self->used += strlen(self->lines + self->used);
  pthread_mutex_unlock(&self->lock);
  if (self->during_call != NULL) {
    self->during_call(self);
  }
}

/* A text as the trace quotes it, into `out`; its length must match its NUL. */
typedef struct quote {
  char text[256];
} quote;
static const char* quoted(const char* text, int32_t length, quote* out) {
  if ((int32_t)strlen(text) != length) {
    return "(length differs from the NUL)";
  }
  simc_format_text(text, length, out->text, sizeof out->text);
  return out->text;
}

static void on_join(void* u, int32_t result, const char* channel, int32_t length, int32_t elapsed) {
  quote q;
  hear(u, "OnJoinChannelResult", "%d, %s, %d", (int)result, quoted(channel, length, &q), (int)elapsed);
}
static void on_t2a(void* u, const char* text, int32_t length, int32_t a, int32_t b) {
  quote q;
  hear(u, "OnTextTwoValuesEventA", "%s, %d, %d", quoted(text, length, &q), (int)a, (int)b);
}
static void on_entries(void* u, const lumo_event_entry* entries, int32_t count, int32_t a) {
  quote q;
  char list[512] = "[";
  int32_t i;
  for (i = 0; i < count; ++i) {
    const size_t used = strlen(list);
    snprintf(list + used, sizeof list - used, "%s{%s, %s, %d, %d}", i == 0 ? "" : ", ",
             quoted(entries[i].text, entries[i].text_length, &q), entries[i].flag ? "true" : "false",
             (int)entries[i].value1, (int)entries[i].value2);
  }
  hear(u, "OnEntryListEvent", "%s], %d", list, (int)a);
}
static void on_t2b(void* u, const char* text, int32_t length, int32_t a, int32_t b) {
  quote q;
  hear(u, "OnTextTwoValuesEventB", "%s, %d, %d", quoted(text, length, &q), (int)a, (int)b);
}
static void on_vta(void* u, int32_t a, const char* text, int32_t length) {
  quote q;
  hear(u, "OnValueTextEventA", "%d, %s", (int)a, quoted(text, length, &q));
}
static void on_vtb(void* u, int32_t a, const char* text, int32_t length) {
  quote q;
  hear(u, "OnValueTextEventB", "%d, %s", (int)a, quoted(text, length, &q));
}
static void on_sa(void* u) { hear(u, "OnSignalEventA", ""); }
static void on_sb(void* u) { hear(u, "OnSignalEventB", ""); }
static void on_t4(void* u, const char* text, int32_t length, int32_t a, int32_t b, int32_t c, int32_t d) {
  quote q;
  hear(u, "OnTextFourValuesEvent", "%s, %d, %d, %d, %d", quoted(text, length, &q), (int)a, (int)b, (int)c, (int)d);
}
static void on_three(void* u, int32_t a, int32_t b, int32_t c) {
  hear(u, "OnThreeValuesEvent", "%d, %d, %d", (int)a, (int)b, (int)c);
}
static void on_sc(void* u) { hear(u, "OnSignalEventC", ""); }
static void on_sd(void* u) { hear(u, "OnSignalEventD", ""); }
static void on_se(void* u) { hear(u, "OnSignalEventE", ""); }
static void on_two(void* u, int32_t a, int32_t b) { hear(u, "OnTwoValuesEvent", "%d, %d", (int)a, (int)b); }
static void on_t2c(void* u, const char* text, int32_t length, int32_t a, int32_t b) {
  quote q;
  hear(u, "OnTextTwoValuesEventC", "%s, %d, %d", quoted(text, length, &q), (int)a, (int)b);
}
static void on_tva(void* u, const char* text, int32_t length, int32_t a) {
  quote q;
  hear(u, "OnTextValueEventA", "%s, %d", quoted(text, length, &q), (int)a);
}
static void on_tvb(void* u, const char* text, int32_t length, int32_t a) {
  quote q;
  hear(u, "OnTextValueEventB", "%s, %d", quoted(text, length, &q), (int)a);
}
static void on_value(void* u, int32_t a) { hear(u, "OnValueEvent", "%d", (int)a); }

/* "{v1, v2, ...}" of `count` values, optionally led by a quoted text. */
typedef struct braces {
  char text[512];
} braces;
static const char* braced(const char* text, const int32_t* values, int count, braces* result) {
  char* out = result->text;
  int i;
  snprintf(out, sizeof result->text, "{%s%s", text ? text : "", text ? ", " : "");
  for (i = 0; i < count; ++i) {
    const size_t used = strlen(out);
    snprintf(out + used, sizeof result->text - used, "%s%d", i == 0 ? "" : ", ", (int)values[i]);
  }
  strncat(out, "}", sizeof result->text - strlen(out) - 1);
  return out;
}

static void on_ra(void* u, const lumo_event_record_a* r) {
  braces b;
  hear(u, "OnRecordEventA", "%s", braced(NULL, r->values, 30, &b));
}
static void on_rb(void* u, const lumo_event_record_b* r) {
  braces b;
  hear(u, "OnRecordEventB", "%s", braced(NULL, r->values, 4, &b));
}
static void on_rc(void* u, const lumo_event_record_c* r) {
  braces b;
  hear(u, "OnRecordEventC", "%s", braced(NULL, r->values, 5, &b));
}
static void on_tra(void* u, const lumo_text_event_record_a* r) {
  braces b;
  quote q;
  hear(u, "OnTextRecordEventA", "%s", braced(quoted(r->text, r->text_length, &q), r->values, 6, &b));
}
static void on_trb(void* u, const lumo_text_event_record_b* r) {
  braces b;
  quote q;
  hear(u, "OnTextRecordEventB", "%s", braced(quoted(r->text, r->text_length, &q), r->values, 7, &b));
}
static void on_uva(void* u, const char* id, int32_t length, int32_t a) {
  quote q;
  hear(u, "OnUserValueEventA", "%s, %d", quoted(id, length, &q), (int)a);
}
static void on_uvb(void* u, const char* id, int32_t length, int32_t a) {
  quote q;
  hear(u, "OnUserValueEventB", "%s, %d", quoted(id, length, &q), (int)a);
}
static void on_text(void* u, const char* text, int32_t length) {
  quote q;
  hear(u, "OnTextEvent", "%s", quoted(text, length, &q));
}
static void on_share(void* u, int32_t old_state, int32_t new_state, const char* channel, int32_t length) {
  quote q;
  hear(u, "OnScreenSharePublishStateChanged", "%d, %d, %s", (int)old_state, (int)new_state,
       quoted(channel, length, &q));
}

static void on_lost(void* u, lumo_status status) { hear(u, "OnEngineLost", "%d", (int)status); }

const lumo_event_table* recorder_table(void) {
  static const lumo_event_table table = {sizeof(lumo_event_table),
                                         on_join,
                                         on_t2a,
                                         on_entries,
                                         on_t2b,
                                         on_vta,
                                         on_vtb,
                                         on_sa,
                                         on_sb,
                                         on_t4,
                                         on_three,
                                         on_sc,
                                         on_sd,
                                         on_se,
                                         on_two,
                                         on_t2c,
                                         on_tva,
                                         on_tvb,
                                         on_value,
                                         on_ra,
                                         on_rb,
                                         on_rc,
                                         on_tra,
                                         on_trb,
                                         on_uva,
                                         on_uvb,
                                         on_text,
                                         on_share,
                                         LUMO_DELIVERY_ENGINE_THREADS,
                                         0,
                                         0,
                                         NULL,
                                         0,
                                         on_lost};
  return &table;
}
