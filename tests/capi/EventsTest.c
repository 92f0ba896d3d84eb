/* Every relayed engine event reaches its C callback with the data the C++
 * listener receives, and the listener rules hold in C terms. */
#include <pthread.h>
#include <sched.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tests/capi/Fixture.h"
#include "tests/capi/Recorder.h"

#define COUNT(array) (sizeof(array) / sizeof((array)[0]))

/* A sample event of the stand-in's control shim and what the host hears of it. */
typedef struct event_case {
  const char* name;
  const char* heard; /* NULL: nothing */
} event_case;

/* Backslashes are doubled so that the expected text holds an escape and not the raw byte:
   "room\\xe9" is compared as room, a backslash, x, e and 9. Each row becomes two test cases in
   main, and other tests fire the whole table in a loop. */
static const event_case kEvents[] = {
    {"JoinChannelResult", "OnJoinChannelResult(-1, \"room\\xe9\", 7)"},
    {"IgnoredEventA", NULL},
    {"TextValueEventB", "OnTextValueEventB(\"tvb\", -31)"},
    {"ScreenSharePublishStateChanged", "OnScreenSharePublishStateChanged(1, 3, \"share\\xff\")"},
    {"TextTwoValuesEventA", "OnTextTwoValuesEventA(\"t2a\", 51, -52)"},
    {"TextTwoValuesEventB", "OnTextTwoValuesEventB(\"\", 71, 72)"},
    {"ValueEvent", "OnValueEvent(-81)"},
    {"ValueTextEventA", "OnValueTextEventA(91, \"vta\\x80\")"},
    {"ValueTextEventB", "OnValueTextEventB(-101, \"\")"},
    {"SignalEventA", "OnSignalEventA()"},
    {"SignalEventB", "OnSignalEventB()"},
    {"TextFourValuesEvent", "OnTextFourValuesEvent(\"four\", 131, -132, 133, 134)"},
    {"ThreeValuesEvent", "OnThreeValuesEvent(141, 142, -143)"},
    {"SignalEventC", "OnSignalEventC()"},
    {"SignalEventD", "OnSignalEventD()"},
    {"SignalEventE", "OnSignalEventE()"},
    {"TwoValuesEvent", "OnTwoValuesEvent(-181, 182)"},
    {"UserValueEventA", "OnUserValueEventA(\"user\\xc3\\xa4\", 191)"},
    {"UserValueEventB", "OnUserValueEventB(\"userB\", -201)"},
    {"EntryListEvent", "OnEntryListEvent([{\"e1\", true, 211, -212}, {\"e2\\xfe\", false, -213, 214}], 215)"},
    {"EmptyEntryListEvent", "OnEntryListEvent([], 216)"},
    {"TextEvent", "OnTextEvent(\"text\\xc0\")"},
    {"RecordEventA",
     "OnRecordEventA({231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249, "
     "250, 251, 252, 253, 254, 255, 256, 257, 258, 259, 260})"},
    {"RecordEventB", "OnRecordEventB({-271, 272, 273, 274})"},
    {"TextRecordEventA", "OnTextRecordEventA({\"tra\", 0, 0, 0, 0, 0, 0})"},
    {"RecordEventC", "OnRecordEventC({291, 292, -293, 294, 295})"},
    {"TextRecordEventB", "OnTextRecordEventB({\"trb\\xaa\", 0, 0, 0, 0, 0, 0, 0})"},
    {"TextTwoValuesEventC", "OnTextTwoValuesEventC(\"t2c\", -321, 322)"},
    {"TextValueEventA", "OnTextValueEventA(\"tva\", 331)"},
};

static void fire(const char* name) {
  /* A refused event is reported as a failure of its own. Otherwise a test that expects silence
     would pass although nothing had been fired. */
  if (simc_fire_event(name) != 0) {
    check_failed(__FILE__, __LINE__, "the stand-in could not deliver %s", name);
  }
}

/* Runs once per row of kEvents, which main hands over through data. With direct delivery the text
   is complete as soon as fire returns, so no waiting is needed. */
static void reaches_its_callback_with_arguments_in_order(const void* data) {
  const event_case* event = (const event_case*)data;
  recorder host;
  recorder_init(&host);
  fixture_engine();
  CHECK_INT(lumo_set_listener(fixture_media(), recorder_table(), &host), LUMO_OK);
  fire(event->name);
  /* A recorded call ends in a newline, so it is added to the expected text here. An ignored event
     must leave the recording empty. */
  CHECK_TEXT(recorder_take(&host), event->heard ? check_format("%s\n", event->heard) : "");
  /* The library still holds a pointer to host, which lives on this stack, so the listener has to
     go before the recorder is destroyed. */
  lumo_set_listener(fixture_media(), NULL, NULL);
  recorder_destroy(&host);
}

/* A table with no callback set hears nothing and crashes nothing; one callback
 * set hears only its own event. */
/* Queued: nothing on the engine's thread, the same callback in the dispatch. */
static void reaches_its_callback_through_the_queue(const void* data) {
  const event_case* event = (const event_case*)data;
  /* Works on a copy, because the delivery settings below must not leak into the recorder's table
     that other tests register. */
  lumo_event_table table = *recorder_table();
  lumo_dispatch_counts counts;
  recorder host;
  recorder_init(&host);
  fixture_engine();
  table.delivery = LUMO_DELIVERY_QUEUED;
  table.queue_events = LUMO_QUEUE_EVENTS_DEFAULT;
  table.queue_bytes = LUMO_QUEUE_BYTES_DEFAULT;
  CHECK_INT(lumo_set_listener(fixture_media(), &table, &host), LUMO_OK);
  fire(event->name);
  /* Checked before the dispatch: any text here would mean the callback ran while the event was
     being fired and not from the queue. */
  CHECK_TEXT(recorder_take(&host), "");
  CHECK_INT(lumo_dispatch_events(fixture_media(), 4, 0, &counts), LUMO_OK);
  /* An event without a callback must not be counted as delivered either, so IgnoredEventA gives 0
     and ValueEvent gives 1. */
  CHECK_INT(counts.delivered, event->heard ? 1 : 0);
  CHECK_TEXT(recorder_take(&host), event->heard ? check_format("%s\n", event->heard) : "");
  lumo_set_listener(fixture_media(), NULL, NULL);
  recorder_destroy(&host);
}

/* Fires every sample event twice, first against an empty table and then against one with a single
   callback. The recording is read once at the end, so a stray call from either pass would show. */
static void null_entries_are_not_interested(const void* data) {
  lumo_event_table table;
  recorder host;
  size_t i;
  (void)data;
  recorder_init(&host);
  fixture_engine();
  memset(&table, 0, sizeof table);
  /* Has to follow the memset, which would clear it. The size tells the library how much of the
     table the host knows. */
  table.size = sizeof table;
  CHECK_INT(lumo_set_listener(fixture_media(), &table, &host), LUMO_OK);
  for (i = 0; i < COUNT(kEvents); ++i) {
    fire(kEvents[i].name);
  }
  table.on_value_event = recorder_table()->on_value_event;
  /* Registers again because the library works on its own copy; setting the entry in the local
     table alone would change nothing. */
  CHECK_INT(lumo_set_listener(fixture_media(), &table, &host), LUMO_OK);
  for (i = 0; i < COUNT(kEvents); ++i) {
    fire(kEvents[i].name);
  }
  CHECK_TEXT(recorder_take(&host), "OnValueEvent(-81)\n");
  lumo_set_listener(fixture_media(), NULL, NULL);
  recorder_destroy(&host);
}

/* The library copies the table: the host may change or free its own afterwards. */
static void table_is_copied_and_replaced_tables_hear_nothing(const void* data) {
  lumo_event_table table = *recorder_table();
  recorder first, second;
  (void)data;
  recorder_init(&first);
  recorder_init(&second);
  fixture_engine();
  CHECK_INT(lumo_set_listener(fixture_media(), &table, &first), LUMO_OK);
  /* Wipes the host's table while it is registered. A library that kept the pointer would find no
     callback for the next event, and the first recorder would stay empty. */
  memset(&table, 0, sizeof table);
  fire("ValueEvent");
  CHECK_INT(lumo_set_listener(fixture_media(), recorder_table(), &second), LUMO_OK);
  fire("SignalEventA");
  /* A missing table removes the listener even when a user pointer comes with it, so the second
     recorder must not hear SignalEventB. */
  CHECK_INT(lumo_set_listener(fixture_media(), NULL, &second), LUMO_OK);
  fire("SignalEventB");
  CHECK_TEXT(recorder_take(&first), "OnValueEvent(-81)\n");
  CHECK_TEXT(recorder_take(&second), "OnSignalEventA()\n");
  recorder_destroy(&first);
  recorder_destroy(&second);
}

/* A host built against a later version passes a larger table; the library uses
 * what it knows. */
static void larger_table_of_a_later_version_is_accepted(const void* data) {
  struct {
    lumo_event_table known;
    void (*later_callback)(void* user);
  } later;
  recorder host;
  (void)data;
  recorder_init(&host);
  fixture_engine();
  later.known = *recorder_table();
  /* The size covers the extra member as well, so it is larger than the library's own
     lumo_event_table. The known part comes first in the struct, so its address is also that of the
     larger table. */
  later.known.size = sizeof later;
  later.later_callback = NULL;
  CHECK_INT(lumo_set_listener(fixture_media(), &later.known, &host), LUMO_OK);
  fire("TwoValuesEvent");
  CHECK_TEXT(recorder_take(&host), "OnTwoValuesEvent(-181, 182)\n");
  lumo_set_listener(fixture_media(), NULL, NULL);
  recorder_destroy(&host);
}

/* ---- lumo_set_listener from inside a callback ---- */

static recorder* swap_target;
/* Runs inside the first recorder's callback. The hook clears itself first so that it acts once; a
   further event reaching this recorder would only be recorded. */
static void replace_listener_during_call(recorder* self) {
  self->during_call = NULL;
  CHECK_INT(lumo_set_listener(fixture_media(), recorder_table(), swap_target), LUMO_OK);
}

/* The event in progress stays with the recorder it started on, and the next one goes to the
   replacement. The inner lumo_set_listener cannot wait for running callbacks here, since it would
   be waiting for its own caller. */
static void set_listener_inside_callback_serves_the_next_event(const void* data) {
  recorder first, second;
  (void)data;
  recorder_init(&first);
  recorder_init(&second);
  fixture_engine();
  first.during_call = replace_listener_during_call;
  swap_target = &second;
  CHECK_INT(lumo_set_listener(fixture_media(), recorder_table(), &first), LUMO_OK);
  fire("ValueEvent");
  fire("SignalEventC");
  CHECK_TEXT(recorder_take(&first), "OnValueEvent(-81)\n");
  CHECK_TEXT(recorder_take(&second), "OnSignalEventC()\n");
  lumo_set_listener(fixture_media(), NULL, NULL);
  recorder_destroy(&first);
  recorder_destroy(&second);
}

static void remove_listener_during_call(recorder* self) {
  self->during_call = NULL;
  CHECK_INT(lumo_set_listener(fixture_media(), NULL, NULL), LUMO_OK);
}

/* The hook removes the listener during SignalEventD, so SignalEventE has nowhere to go. No removal
   is needed before the recorder is destroyed, because the callback has already done it. */
static void set_listener_null_inside_callback_drops_later_events(const void* data) {
  recorder host;
  (void)data;
  recorder_init(&host);
  fixture_engine();
  host.during_call = remove_listener_during_call;
  CHECK_INT(lumo_set_listener(fixture_media(), recorder_table(), &host), LUMO_OK);
  fire("SignalEventD");
  fire("SignalEventE");
  CHECK_TEXT(recorder_take(&host), "OnSignalEventD()\n");
  recorder_destroy(&host);
}

/* ---- A callback running while the table is replaced ---- */

/* A callback that waits inside until released, so that the test knows it runs. */
typedef struct blocking_call {
  /* Guards the three flags below and also the flags of the removal that points here, so the
     threads agree on one order of steps. */
  pthread_mutex_t lock;
  /* Shared by waiters with different conditions: the callback waits for release, the test for
     inside or started. Hence changes are broadcast, and waiters test their own flag in a loop. */
  pthread_cond_t changed;
  int inside;   /* the callback has started */
  int release;  /* the callback may return */
  int finished; /* the callback has returned */
} blocking_call;

/* Holds the engine's thread inside the callback. Waiting gives up the lock, which lets the test
   and the remover set and read flags meanwhile. */
static void block_during_call(recorder* self) {
  blocking_call* call = (blocking_call*)self->context;
  pthread_mutex_lock(&call->lock);
  call->inside = 1;
  pthread_cond_broadcast(&call->changed);
  while (!call->release) {
    pthread_cond_wait(&call->changed, &call->lock);
  }
  /* Set as the last step under the lock, so a remover that came back before the release would
     still read 0. */
  call->finished = 1;
  pthread_mutex_unlock(&call->lock);
}

static void* fire_value_event(void* unused) {
  (void)unused;
  simc_fire_event("ValueEvent");
  return NULL;
}

/* What the thread that removes the table saw. */
typedef struct removal {
  blocking_call* call;
  int started;                /* about to call lumo_set_listener */
  int returned;               /* lumo_set_listener has returned */
  int finished_when_returned; /* the callback had returned by then */
} removal;

static void* remove_listener(void* data) {
  removal* self = (removal*)data;
  pthread_mutex_lock(&self->call->lock);
  /* Announced before the call, because a thread blocked inside lumo_set_listener could no longer
     announce anything. */
  self->started = 1;
  pthread_cond_broadcast(&self->call->changed);
  pthread_mutex_unlock(&self->call->lock);
  CHECK_INT(lumo_set_listener(fixture_media(), NULL, NULL), LUMO_OK);
  pthread_mutex_lock(&self->call->lock);
  self->returned = 1;
  /* Copied at the moment of return; reading it later would show 1 even if the removal had not
     waited. */
  self->finished_when_returned = self->call->finished;
  pthread_mutex_unlock(&self->call->lock);
  return NULL;
}

/* The remover starts while the callback is held inside; before the callback is let
 * go, the test yields many times, so that a remover that did not wait would have
 * returned. */
static void set_listener_returns_after_the_running_callback(const void* data) {
  enum { kYields = 1000 };
  blocking_call call = {PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, 0, 0, 0};
  removal remover = {&call, 0, 0, 0};
  recorder host;
  pthread_t engine_thread, remover_thread;
  int i, returned_early;
  (void)data;
  recorder_init(&host);
  fixture_engine();
  host.during_call = block_during_call;
  host.context = &call;
  CHECK_INT(lumo_set_listener(fixture_media(), recorder_table(), &host), LUMO_OK);
  pthread_create(&engine_thread, NULL, fire_value_event, NULL);
  pthread_mutex_lock(&call.lock);
  /* Without this wait the remover could run before the event was delivered, and there would be no
     running callback to wait for. */
  while (!call.inside) {
    pthread_cond_wait(&call.changed, &call.lock);
  }
  pthread_mutex_unlock(&call.lock);

  pthread_create(&remover_thread, NULL, remove_listener, &remover);
  pthread_mutex_lock(&call.lock);
  while (!remover.started) {
    pthread_cond_wait(&call.changed, &call.lock);
  }
  pthread_mutex_unlock(&call.lock);
  for (i = 0; i < kYields; ++i) {
    sched_yield();
  }
  pthread_mutex_lock(&call.lock);
  /* Sampled in the same locked section that sets release, so a 1 here can only mean that the
     removal returned while the callback was still held. */
  returned_early = remover.returned;
  call.release = 1;
  pthread_cond_broadcast(&call.changed);
  pthread_mutex_unlock(&call.lock);
  /* Both threads use call, remover and host on this stack. Joining them also makes the unlocked
     reads below valid. */
  pthread_join(engine_thread, NULL);
  pthread_join(remover_thread, NULL);

  CHECK_INT(returned_early, 0);
  CHECK_INT(remover.finished_when_returned, 1);
  /* The listener is gone by now, so this second event must add nothing and the recording holds one
     line, not two. */
  fire("ValueEvent");
  CHECK_TEXT(recorder_take(&host), "OnValueEvent(-81)\n");
  recorder_destroy(&host);
}

/* ---- Many engine threads while the host keeps replacing its table ---- */

enum { kFiringThreads = 48, kTables = 4, kReplacements = 400, kEventsPerThread = 2000 };

/* What one table's callbacks saw. */
typedef struct counting_host {
  pthread_mutex_t lock;
  long heard;
  long wrong; /* a callback with wrong arguments */
} counting_host;

/* One entry per user pointer. The counts start at zero as static data; the locks are initialised
   before the threads start. */
static counting_host hosts[kTables];
static pthread_mutex_t phase_lock = PTHREAD_MUTEX_INITIALIZER;
static int listener_removed; /* set once lumo_set_listener(NULL) has returned */
/* Guarded by phase_lock, as is listener_removed. */
static long heard_after_removal;
/* The firing thread's own count of callbacks it ran (they run on the thread that
 * delivers the event). */
static pthread_key_t calls_on_this_thread;

static void count_call(counting_host* host, int right) {
  /* Points to the local counter in fire_many that the thread registered for itself, so these
     callbacks may only run on the firing threads. Nobody else touches that counter, and it needs
     no lock. */
  long* own = (long*)pthread_getspecific(calls_on_this_thread);
  ++*own;
  pthread_mutex_lock(&host->lock);
  ++host->heard;
  host->wrong += !right;
  pthread_mutex_unlock(&host->lock);
}

static void count_value(void* user, int32_t a) { count_call((counting_host*)user, a == -81); }

static void count_text(void* user, const char* text, int32_t length, int32_t a) {
  /* Comparing four bytes for a length of 3 includes the terminating zero, so the text must be
     terminated as well as counted. */
  count_call((counting_host*)user, length == 3 && memcmp(text, "tva", 4) == 0 && a == 331);
}

/* Alternates two events with different argument shapes, so that arguments mixed up between
   deliveries would be counted as wrong. */
static void* fire_many(void* unused) {
  long own = 0;
  int i;
  (void)unused;
  pthread_setspecific(calls_on_this_thread, &own);
  for (i = 0; i < kEventsPerThread; ++i) {
    long before = own;
    int removed;
    pthread_mutex_lock(&phase_lock);
    /* Read before firing on purpose. An event that began before the removal may still be heard,
       but one fired after the flag was seen must not be. */
    removed = listener_removed;
    pthread_mutex_unlock(&phase_lock);
    simc_fire_event(i % 2 ? "ValueEvent" : "TextValueEventA");
    /* own has grown only if a callback ran on this thread during the fire above, so this catches a
       call that came after lumo_set_listener had returned. */
    if (removed && own != before) {
      pthread_mutex_lock(&phase_lock);
      ++heard_after_removal;
      pthread_mutex_unlock(&phase_lock);
    }
  }
  return NULL;
}

/* The main thread swaps listeners while the firing threads deliver. The rules checked are intact
   arguments, no callback after the final removal, and no more than one callback per event. */
static void replacing_tables_under_many_engine_threads_keeps_every_rule(const void* data) {
  lumo_event_table table;
  pthread_t threads[kFiringThreads];
  long heard = 0, wrong = 0;
  int i;
  (void)data;
  fixture_engine();
  memset(&table, 0, sizeof table);
  table.size = sizeof table;
  table.on_value_event = count_value;
  table.on_text_value_event_a = count_text;
  /* The key and the host locks must exist before the first thread starts, since callbacks can run
     at once. */
  pthread_key_create(&calls_on_this_thread, NULL);
  for (i = 0; i < kTables; ++i) {
    pthread_mutex_init(&hosts[i].lock, NULL);
  }
  for (i = 0; i < kFiringThreads; ++i) {
    pthread_create(&threads[i], NULL, fire_many, NULL);
  }
  for (i = 0; i < kReplacements; ++i) {
    /* The table stays the same and the user pointer rotates. Every fifth step removes the
       listener: i = 3 registers hosts[3], i = 4 removes it, i = 5 registers hosts[1]. */
    lumo_set_listener(fixture_media(), i % 5 == 4 ? NULL : &table, &hosts[i % kTables]);
  }
  lumo_set_listener(fixture_media(), NULL, NULL);
  pthread_mutex_lock(&phase_lock);
  /* Set only after the removal has returned; setting it earlier would count callbacks that were
     still allowed. */
  listener_removed = 1;
  pthread_mutex_unlock(&phase_lock);
  for (i = 0; i < kFiringThreads; ++i) {
    pthread_join(threads[i], NULL);
  }
  /* The firing threads have been joined, so the counts are final and can be read without their
     locks. */
  for (i = 0; i < kTables; ++i) {
    heard += hosts[i].heard;
    wrong += hosts[i].wrong;
  }
  CHECK_INT(wrong, 0);
  CHECK_INT(heard_after_removal, 0);
  /* An upper bound only, 48 * 2000 = 96000, because events fired while no table is registered are
     not heard. */
  CHECK(heard <= (long)kFiringThreads * kEventsPerThread);
  pthread_key_delete(calls_on_this_thread);
}

/* ---- An event from the engine's own thread ---- */

static pthread_t test_thread;
static int heard_on_other_thread;
static void note_thread(recorder* self) {
  (void)self;
  /* pthread_equal gives nonzero for the same thread, so this adds 1 only when the callback runs on
     another one. */
  heard_on_other_thread += !pthread_equal(pthread_self(), test_thread);
}

/* Joins a channel and expects two callbacks, the join result and then a remote user, both away
   from the calling thread. */
static void join_is_answered_from_the_engines_thread(const void* data) {
  lumo_join_info info;
  recorder host;
  (void)data;
  recorder_init(&host);
  fixture_engine();
  simc_set_behaviour(1);
  test_thread = pthread_self();
  heard_on_other_thread = 0;
  host.during_call = note_thread;
  memset(&info, 0, sizeof info);
  info.size = sizeof info;
  info.text_c.data = "room-1";
  /* The text is passed zero-terminated with -1 in place of a count, and the callback must report
     it whole as room-1. */
  info.text_c.length = -1;
  CHECK_INT(lumo_set_listener(fixture_media(), recorder_table(), &host), LUMO_OK);
  CHECK_INT(lumo_join_channel(fixture_media(), &info), LUMO_OK);
  /* Needed before the recording and the thread count are read, as the callbacks arrive on another
     thread. */
  simc_stop_engine_threads(); /* delivers what is queued first */
  CHECK_TEXT(recorder_take(&host), "OnJoinChannelResult(0, \"room-1\", 0)\nOnUserValueEventA(\"remote-user-1\", 0)\n");
  CHECK_INT(heard_on_other_thread, 2);
  lumo_set_listener(fixture_media(), NULL, NULL);
  simc_set_behaviour(0);
  recorder_destroy(&host);
}

int main(int argc, char** argv) {
  /* Two cases per sample event plus the eight single tests below; adding a single test means
     raising the 8. */
  check_case cases[2 * COUNT(kEvents) + 8];
  /* The cases keep pointers to these names, so each needs storage of its own until check_run is
     done. The longest, for ScreenSharePublishStateChanged, takes 70 bytes with its terminator. */
  static char names[COUNT(kEvents)][96], queued_names[COUNT(kEvents)][96];
  size_t count = 0, i;
  for (i = 0; i < COUNT(kEvents); ++i) {
    snprintf(names[i], sizeof names[i], "ReachesItsCallbackWithArgumentsInOrder/%s", kEvents[i].name);
    cases[count++] = (check_case){names[i], reaches_its_callback_with_arguments_in_order, &kEvents[i]};
    snprintf(queued_names[i], sizeof queued_names[i], "ReachesItsCallbackThroughTheQueue/%s", kEvents[i].name);
    cases[count++] = (check_case){queued_names[i], reaches_its_callback_through_the_queue, &kEvents[i]};
  }
  cases[count++] = (check_case){"NullEntriesAreNotInterested", null_entries_are_not_interested, NULL};
  cases[count++] =
      (check_case){"TableIsCopiedAndReplacedTablesHearNothing", table_is_copied_and_replaced_tables_hear_nothing, NULL};
  cases[count++] =
      (check_case){"LargerTableOfALaterVersionIsAccepted", larger_table_of_a_later_version_is_accepted, NULL};
  cases[count++] = (check_case){"SetListenerInsideCallbackServesTheNextEvent",
                                set_listener_inside_callback_serves_the_next_event, NULL};
  cases[count++] = (check_case){"SetListenerNullInsideCallbackDropsLaterEvents",
                                set_listener_null_inside_callback_drops_later_events, NULL};
  cases[count++] =
      (check_case){"SetListenerReturnsAfterTheRunningCallback", set_listener_returns_after_the_running_callback, NULL};
  cases[count++] = (check_case){"ReplacingTablesUnderManyEngineThreadsKeepsEveryRule",
                                replacing_tables_under_many_engine_threads_keeps_every_rule, NULL};
  cases[count++] = (check_case){"JoinIsAnsweredFromTheEnginesThread", join_is_answered_from_the_engines_thread, NULL};
  return check_run(cases, count, argc, argv);
}
