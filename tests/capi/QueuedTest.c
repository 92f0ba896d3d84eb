/* Queued delivery through the C interface: events wait for lumo_dispatch_events
 * and reach the table on the dispatching thread; capacity, switches, the
 * waitable handle, handlers that call the library, and the bad inputs. */
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "tests/capi/Fixture.h"
#include "tests/capi/Recorder.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

/* Works on true arrays only; a pointer would give a wrong count. */
#define COUNT(array) (sizeof(array) / sizeof((array)[0]))

/* Copies the recorder's table, so the shared one keeps its engine-thread delivery for the tests
   that use it directly. The limits go in unchecked, which lets the bad-table cases pass 0 or -1
   through here. */
static lumo_event_table queued_table(int32_t events, int32_t bytes) {
  lumo_event_table table = *recorder_table();
  table.delivery = LUMO_DELIVERY_QUEUED;
  table.queue_events = events;
  table.queue_bytes = bytes;
  return table;
}

static void fire(const char* name) {
  if (simc_fire_event(name) != 0) {
    check_failed(__FILE__, __LINE__, "the stand-in could not deliver %s", name);
  }
}

/* Uses a timeout of 0, so it never waits for events. Callers read the returned counts after a
   refusal too (LUMO_ERROR_NOT_QUEUED, LUMO_ERROR_BUSY), so these tests rely on the library filling
   them in on those paths. */
static lumo_dispatch_counts dispatch(int32_t max_events, lumo_status expected) {
  lumo_dispatch_counts counts;
  CHECK_INT(lumo_dispatch_events(fixture_media(), max_events, 0, &counts), expected);
  return counts;
}

/* Asks with a zero timeout, so it answers for this moment and never blocks. */
static int handle_signalled(lumo_event_handle handle) {
#if defined(_WIN32)
  return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
#else
  struct pollfd entry;
  entry.fd = handle;
  entry.events = POLLIN;
  entry.revents = 0;
  /* poll() also returns 1 for an error or a closed descriptor, hence the separate look at POLLIN.
     Nothing is read from the descriptor, so asking twice gives the same answer. */
  return poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0;
#endif
}

static void close_handle(lumo_event_handle handle) {
#if defined(_WIN32)
  CloseHandle(handle);
#else
  close(handle);
#endif
}

/* Four events are queued and then taken in portions: 3 by the first dispatch, the last 1 by the
   second, none by the third. */
static void events_wait_for_dispatch_and_arrive_in_order(const void* data) {
  lumo_event_table table = queued_table(LUMO_QUEUE_EVENTS_DEFAULT, LUMO_QUEUE_BYTES_DEFAULT);
  lumo_dispatch_counts counts;
  recorder host;
  (void)data;
  recorder_init(&host);
  fixture_engine();
  CHECK_INT(lumo_set_listener(fixture_media(), &table, &host), LUMO_OK);
  fire("JoinChannelResult");
  fire("EntryListEvent");
  fire("TextRecordEventB");
  fire("ValueEvent");
  /* Still empty after four events: firing alone runs no callback of a queued table. */
  CHECK_TEXT(recorder_take(&host), "");
  counts = dispatch(3, LUMO_OK);
  CHECK_INT(counts.delivered, 3);
  CHECK_LINES(recorder_take(&host), "OnJoinChannelResult(-1, \"room\\xe9\", 7)",
              "OnEntryListEvent([{\"e1\", true, 211, -212}, {\"e2\\xfe\", false, -213, 214}], 215)",
              "OnTextRecordEventB({\"trb\\xaa\", 0, 0, 0, 0, 0, 0, 0})");
  /* One event is still waiting, so even LUMO_WAIT_FOREVER returns at once, and it does not hold
     out for the full 10. */
  CHECK_INT(lumo_dispatch_events(fixture_media(), 10, LUMO_WAIT_FOREVER, &counts), LUMO_OK);
  CHECK_INT(counts.delivered, 1);
  CHECK_TEXT(recorder_take(&host), "OnValueEvent(-81)\n");
  /* A timeout that runs out is no error: the status is LUMO_OK with nothing delivered. */
  CHECK_INT(lumo_dispatch_events(fixture_media(), 10, 1, &counts), LUMO_OK); /* nothing comes */
  CHECK_INT(counts.delivered, 0);
  lumo_set_listener(fixture_media(), NULL, NULL);
  recorder_destroy(&host);
}

/* Follows the three counts through two switches. Dropped events found the queue full, discarded
   ones were waiting when their table was replaced, and each loss is reported by the next dispatch
   only. */
static void a_full_queue_drops_and_a_switch_discards_and_both_are_reported(const void* data) {
  lumo_event_table small = queued_table(2, 1000);
  lumo_event_table other = queued_table(8, 1000);
  lumo_dispatch_counts counts;
  recorder first, second;
  int i;
  (void)data;
  recorder_init(&first);
  recorder_init(&second);
  fixture_engine();
  CHECK_INT(lumo_set_listener(fixture_media(), &small, &first), LUMO_OK);
  for (i = 0; i < 5; ++i) {
    fire("ValueEvent");
  }
  counts = dispatch(1, LUMO_OK);
  CHECK_INT(counts.delivered, 1);
  /* The queue holds 2 of the 5 events, so 3 are dropped. One of the two held is delivered here and
     the other stays, leaving room for one more. */
  CHECK_INT(counts.dropped, 3);
  fire("SignalEventA"); /* queued for the first table with one other */
  /* The switch discards the remaining ValueEvent and SignalEventA, which makes the 2 discarded
     below. */
  CHECK_INT(lumo_set_listener(fixture_media(), &other, &second), LUMO_OK);
  fire("SignalEventB");
  counts = dispatch(10, LUMO_OK);
  CHECK_INT(counts.delivered, 1);
  /* The 3 drops were already reported by the dispatch before, so they are not counted again. */
  CHECK_INT(counts.dropped, 0);
  CHECK_INT(counts.discarded, 2);
  CHECK_TEXT(recorder_take(&first), "OnValueEvent(-81)\n");
  CHECK_TEXT(recorder_take(&second), "OnSignalEventB()\n");
  /* Back to engine threads: queued events are discarded, dispatch has no queue. */
  fire("SignalEventC");
  /* SignalEventC is still waiting in the second queue and is lost here, while SignalEventD reaches
     the same recorder directly, without a dispatch. */
  CHECK_INT(lumo_set_listener(fixture_media(), recorder_table(), &second), LUMO_OK);
  fire("SignalEventD");
  CHECK_TEXT(recorder_take(&second), "OnSignalEventD()\n");
  /* The call is refused for want of a queue, yet it still reports the one event that the switch
     discarded. */
  counts = dispatch(10, LUMO_ERROR_NOT_QUEUED);
  CHECK_INT(counts.discarded, 1);
  lumo_set_listener(fixture_media(), NULL, NULL);
  recorder_destroy(&first);
  recorder_destroy(&second);
}

/* The handle follows the state of the queue, not single events: two events need two dispatches of
   one before it goes quiet. */
static void the_handle_is_signalled_exactly_while_events_wait(const void* data) {
  lumo_event_table table = queued_table(16, 1000);
  lumo_event_handle first, second;
  recorder host;
  (void)data;
  recorder_init(&host);
  fixture_engine();
  /* Both handles are taken before a queued table is set and must work for the queue that comes
     later. The caller owns each of them and closes it. */
  CHECK_INT(lumo_get_event_handle(fixture_media(), &first), LUMO_OK);
  CHECK_INT(lumo_get_event_handle(fixture_media(), &second), LUMO_OK);
  CHECK_INT(lumo_set_listener(fixture_media(), &table, &host), LUMO_OK);
  CHECK(!handle_signalled(first));
  fire("ValueEvent");
  fire("ValueEvent");
  CHECK(handle_signalled(first));
  dispatch(1, LUMO_OK);
  CHECK(handle_signalled(first));
  dispatch(1, LUMO_OK);
  CHECK(!handle_signalled(first));
  /* A host closing its handle: the others, and the queue, go on. */
  close_handle(first);
  fire("ValueEvent");
  CHECK(handle_signalled(second));
  CHECK_INT(dispatch(5, LUMO_OK).delivered, 1);
  CHECK(!handle_signalled(second));
  close_handle(second);
  CHECK_INT(lumo_get_event_handle(fixture_media(), NULL), LUMO_ERROR_NULL_ARGUMENT);
  /* Here &first only serves as a valid place for a result; the handle it held is closed already. */
  CHECK_INT(lumo_get_event_handle(NULL, &first), LUMO_ERROR_NULL_ARGUMENT);
  lumo_set_listener(fixture_media(), NULL, NULL);
  recorder_destroy(&host);
}

/* ---- Handlers that call the library ---- */

static pthread_t host_thread;
/* Counts the calls of react() on a thread other than host_thread; the test expects 0. */
static int wrong_thread;
/* What the dispatch from inside a callback returned, kept for the test to check once the outer
   dispatch is over. */
static lumo_status nested_status;
/* The recorder to swap to. While it is set react() may act; react() clears it, so the swap happens
   once. */
static recorder* swapped_to;

/* On the join: show the remote user's view; on the user: dispatch again and swap
 * to another queued table. */
static void react(recorder* self) {
  /* Static, so the table outlives the callback that sets it. */
  static lumo_event_table next;
  int32_t result = 0;
  wrong_thread += !pthread_equal(pthread_self(), host_thread);
  /* Looks through everything recorded so far. During the join result the user event is not there
     yet, so all the steps below run in the second callback. */
  if (strstr(self->lines, "OnUserValueEventA") != NULL && swapped_to != NULL) {
    CHECK_INT(lumo_set_remote_view(fixture_media(), "remote-user-1", -1, (void*)0x77), LUMO_OK);
    CHECK_INT(lumo_show_remote_video(fixture_media(), "remote-user-1", -1, &result), LUMO_OK);
    /* Only one dispatch may be under way: this one must return LUMO_ERROR_NESTED_DISPATCH instead
       of delivering or hanging. */
    nested_status = lumo_dispatch_events(fixture_media(), 1, 0, NULL);
    next = queued_table(8, 1000);
    CHECK_INT(lumo_set_listener(fixture_media(), &next, swapped_to), LUMO_OK);
    swapped_to = NULL;
  }
}

/* Plays a host that does its work inside handlers: the join's answers arrive through dispatches on
   this thread, and the second handler calls back into the library and replaces its own table. */
static void handlers_join_show_the_remote_view_and_swap_from_inside(const void* data) {
  lumo_event_table table = queued_table(16, 4096);
  lumo_join_info info;
  lumo_dispatch_counts counts;
  recorder host, next;
  int delivered = 0;
  (void)data;
  recorder_init(&host);
  recorder_init(&next);
  fixture_engine();
  simc_set_behaviour(1);
  /* Set before the first dispatch, since react() compares every call's thread with it. */
  host_thread = pthread_self();
  wrong_thread = 0;
  swapped_to = &next;
  host.during_call = react;
  memset(&info, 0, sizeof info);
  info.size = sizeof info;
  info.text_c.data = "room-1";
  /* With a length of -1 the whole string is taken: the join result below reports "room-1". */
  info.text_c.length = -1;
  CHECK_INT(lumo_set_listener(fixture_media(), &table, &host), LUMO_OK);
  CHECK_INT(lumo_join_channel(fixture_media(), &info), LUMO_OK);
  /* The stand-in answers with the join result, then the remote user. */
  while (delivered < 2) {
    /* Takes one event at a time and waits without limit, so an answer that never came would show
       as a hang, not as a failed check. */
    CHECK_INT(lumo_dispatch_events(fixture_media(), 1, LUMO_WAIT_FOREVER, &counts), LUMO_OK);
    delivered += counts.delivered;
  }
  simc_stop_engine_threads();
  CHECK_TEXT(recorder_take(&host), "OnJoinChannelResult(0, \"room-1\", 0)\nOnUserValueEventA(\"remote-user-1\", 0)\n");
  CHECK_INT(wrong_thread, 0);
  CHECK_INT(nested_status, LUMO_ERROR_NESTED_DISPATCH);
  {
    const char* calls = fixture_calls(); /* the view reached the engine */
    CHECK(strstr(calls, "SubscribeRemoteVideo") != NULL && strstr(calls, "SetupRemoteView") != NULL);
  }
  /* Shows that the swap made inside the handler holds: this event goes to the new queue and its
     recorder. */
  fire("ValueEvent");
  CHECK_INT(dispatch(4, LUMO_OK).delivered, 1);
  CHECK_TEXT(recorder_take(&next), "OnValueEvent(-81)\n");
  lumo_set_listener(fixture_media(), NULL, NULL);
  simc_set_behaviour(0);
  recorder_destroy(&host);
  recorder_destroy(&next);
}

/* An engine-thread callback that tries to dispatch is told so. */
static lumo_status from_engine_thread;
/* Only stores the status; the test checks it after the event has been delivered. */
static void dispatch_from_callback(recorder* self) {
  (void)self;
  from_engine_thread = lumo_dispatch_events(fixture_media(), 1, 0, NULL);
}

/* The recorder's plain table is not queued, so the callback runs inside fire(), on this very
   thread. The refusal therefore depends on being within such a callback, not on which thread
   dispatches. */
static void dispatch_from_an_engine_thread_callback_is_refused(const void* data) {
  recorder host;
  (void)data;
  recorder_init(&host);
  fixture_engine();
  host.during_call = dispatch_from_callback;
  CHECK_INT(lumo_set_listener(fixture_media(), recorder_table(), &host), LUMO_OK);
  fire("ValueEvent");
  CHECK_INT(from_engine_thread, LUMO_ERROR_ENGINE_THREAD);
  lumo_set_listener(fixture_media(), NULL, NULL);
  recorder_destroy(&host);
}

/* ---- Two dispatching threads ---- */

static pthread_mutex_t gate_lock = PTHREAD_MUTEX_INITIALIZER;
/* Shared by both flags below, so a wake-up may be meant for the other one. */
static pthread_cond_t gate_changed = PTHREAD_COND_INITIALIZER;
/* The callback sets inside once it runs, the test sets released to let it go. Both are guarded by
   gate_lock. */
static int inside, released;

/* Checks the flag again after each wake-up, which may be spurious or belong to the other flag. A
   flag already set lets it through at once. */
static void wait_for(int* flag) {
  pthread_mutex_lock(&gate_lock);
  while (!*flag) {
    pthread_cond_wait(&gate_changed, &gate_lock);
  }
  pthread_mutex_unlock(&gate_lock);
}

/* The flag changes under the lock, so a waiter cannot miss it between its check and its wait. */
static void open_gate(int* flag) {
  pthread_mutex_lock(&gate_lock);
  *flag = 1;
  pthread_cond_broadcast(&gate_changed);
  pthread_mutex_unlock(&gate_lock);
}

/* Keeps the dispatch that called it under way until the test has tried a second one. */
static void block_in_callback(recorder* self) {
  (void)self;
  open_gate(&inside);
  wait_for(&released);
}

/* Takes just one event, leaving the second for the test's own thread. */
static void* dispatch_once(void* unused) {
  (void)unused;
  lumo_dispatch_events(fixture_media(), 1, LUMO_WAIT_FOREVER, NULL);
  return NULL;
}

static void a_second_dispatching_thread_is_told_busy(const void* data) {
  lumo_event_table table = queued_table(16, 1000);
  pthread_t other;
  recorder host;
  (void)data;
  recorder_init(&host);
  fixture_engine();
  inside = released = 0;
  host.during_call = block_in_callback;
  CHECK_INT(lumo_set_listener(fixture_media(), &table, &host), LUMO_OK);
  fire("ValueEvent");
  fire("SignalEventA");
  pthread_create(&other, NULL, dispatch_once, NULL);
  /* Without this wait the dispatch below could come first and take the events itself instead of
     finding the queue busy. */
  wait_for(&inside);
  CHECK_INT(dispatch(10, LUMO_ERROR_BUSY).delivered, 0);
  open_gate(&released);
  pthread_join(other, NULL);
  /* Changed only after the join, when the other thread no longer uses the recorder. */
  host.during_call = NULL;
  /* The one event left is SignalEventA, so the refused dispatch took nothing from the queue. */
  CHECK_INT(dispatch(10, LUMO_OK).delivered, 1);
  CHECK_TEXT(recorder_take(&host), "OnValueEvent(-81)\nOnSignalEventA()\n");
  lumo_set_listener(fixture_media(), NULL, NULL);
  recorder_destroy(&host);
}

/* ---- Many engine threads while the host dispatches and switches modes ---- */

enum { kStressThreads = 64, kStressEvents = 200, kStressRounds = 300 };

/* The user pointer of one stress table. The lock is needed because a table without a queue is
   called on many engine threads at once. */
typedef struct stress_host {
  pthread_mutex_t lock;
  long heard;
  long off_thread; /* queued callbacks that ran elsewhere than on the host's thread */
  /* Set before the engine threads start and only read after that. */
  int queued;
} stress_host;

static stress_host stress_hosts[3];
static pthread_t stress_thread;

/* Under a queued table each call must be on the dispatching thread; under the other table any
   thread will do, so only the value is checked. */
static void LUMO_C_CALL stress_value(void* user, int32_t a) {
  stress_host* self = (stress_host*)user;
  pthread_mutex_lock(&self->lock);
  ++self->heard;
  self->off_thread += self->queued && !pthread_equal(pthread_self(), stress_thread);
  self->off_thread += a != -81; /* wrong data counts too */
  pthread_mutex_unlock(&self->lock);
}

static void* stress_fire(void* unused) {
  int k;
  (void)unused;
  for (k = 0; k < kStressEvents; ++k) {
    simc_fire_event("ValueEvent");
  }
  return NULL;
}

/* 64 threads fire 200 events each, 12800 in all, while this thread dispatches and switches tables
   300 times. Events heard and events reported lost may together not exceed that total. */
static void queued_and_engine_thread_tables_under_many_engine_threads(const void* data) {
  lumo_event_table tables[3];
  pthread_t threads[kStressThreads];
  long heard = 0, off_thread = 0;
  uint64_t lost = 0;
  int i;
  (void)data;
  fixture_engine();
  stress_thread = pthread_self();
  for (i = 0; i < 3; ++i) {
    memset(&tables[i], 0, sizeof tables[i]);
    tables[i].size = sizeof tables[i];
    tables[i].on_value_event = stress_value;
    pthread_mutex_init(&stress_hosts[i].lock, NULL);
    stress_hosts[i].heard = stress_hosts[i].off_thread = 0;
    /* Tables 0 and 2 are queued and table 1 is not, so the rounds pass through both modes. */
    stress_hosts[i].queued = i != 1;
    if (stress_hosts[i].queued) {
      tables[i].delivery = LUMO_DELIVERY_QUEUED;
      /* Gives 64 events for table 0 and 256 for table 2. */
      tables[i].queue_events = 64 << i;
      tables[i].queue_bytes = 1000;
    }
  }
  CHECK_INT(lumo_set_listener(fixture_media(), &tables[0], &stress_hosts[0]), LUMO_OK);
  for (i = 0; i < kStressThreads; ++i) {
    pthread_create(&threads[i], NULL, stress_fire, NULL);
  }
  for (i = 0; i < kStressRounds; ++i) {
    lumo_dispatch_counts counts;
    const lumo_status status = lumo_dispatch_events(fixture_media(), 32, 0, &counts);
    /* LUMO_ERROR_NOT_QUEUED is expected in the round after table 1 was set. */
    CHECK(status == LUMO_OK || status == LUMO_ERROR_NOT_QUEUED);
    /* Added whatever the status, since a refused dispatch also reports what the switch before it
       discarded. */
    lost += counts.dropped + counts.discarded;
    CHECK_INT(lumo_set_listener(fixture_media(), &tables[i % 3], &stress_hosts[i % 3]), LUMO_OK);
  }
  for (i = 0; i < kStressThreads; ++i) {
    pthread_join(threads[i], NULL);
  }
  /* The last round, 299, left table 2 in place. Events still in its queue are discarded here and
     counted by the loop below, which needs a queued table to get LUMO_OK. */
  CHECK_INT(lumo_set_listener(fixture_media(), &tables[0], &stress_hosts[0]), LUMO_OK);
  for (;;) {
    lumo_dispatch_counts counts;
    CHECK_INT(lumo_dispatch_events(fixture_media(), 1000, 0, &counts), LUMO_OK);
    lost += counts.dropped + counts.discarded;
    /* The engine threads have ended, so a dispatch that reports nothing at all means that every
       count has been collected. */
    if (counts.delivered == 0 && counts.dropped == 0 && counts.discarded == 0) {
      break;
    }
  }
  /* Must come before the locks are destroyed: once it returns, no callback uses the stress hosts
     any more. */
  lumo_set_listener(fixture_media(), NULL, NULL);
  for (i = 0; i < 3; ++i) {
    heard += stress_hosts[i].heard;
    off_thread += stress_hosts[i].off_thread;
    pthread_mutex_destroy(&stress_hosts[i].lock);
  }
  CHECK_INT(off_thread, 0);
  /* An event racing a switch away from an engine-thread table may be dropped
   * uncounted (no callback of a replaced table starts); none is heard twice. */
  CHECK(heard + (long)lost <= (long)kStressThreads * kStressEvents);
}

/* ---- Bad inputs ---- */

typedef struct bad_table_case {
  const char* name;
  int32_t delivery, events, bytes;
} bad_table_case;

/* Each row spoils one field and keeps the others usable, so a refusal can be put down to that
   field. */
static const bad_table_case kBadTables[] = {
    {"NoEvents", LUMO_DELIVERY_QUEUED, 0, 1000},
    {"NoBytes", LUMO_DELIVERY_QUEUED, 16, 0},
    {"NegativeEvents", LUMO_DELIVERY_QUEUED, -1, 1000},
    {"UnknownDelivery", 2, 16, 1000},
};

/* A refused table must change nothing: the listener set before it still hears the next event on
   the engine thread. */
static void bad_tables_are_refused_and_keep_the_listener(const void* data) {
  const bad_table_case* bad = (const bad_table_case*)data;
  lumo_event_table table = queued_table(bad->events, bad->bytes);
  recorder host, other;
  recorder_init(&host);
  recorder_init(&other);
  fixture_engine();
  CHECK_INT(lumo_set_listener(fixture_media(), recorder_table(), &host), LUMO_OK);
  /* Replaces the queued delivery from queued_table(), which matters for the row with an unknown
     one. */
  table.delivery = bad->delivery;
  CHECK_INT(lumo_set_listener(fixture_media(), &table, &other), LUMO_ERROR_INVALID_ARGUMENT);
  fire("ValueEvent");
  CHECK_TEXT(recorder_take(&host), "OnValueEvent(-81)\n");
  lumo_set_listener(fixture_media(), NULL, NULL);
  recorder_destroy(&host);
  recorder_destroy(&other);
}

/* An event is waiting during the bad calls, so a call that wrongly went ahead would deliver it and
   show in the recorder. */
static void bad_dispatches_are_refused(const void* data) {
  lumo_event_table table = queued_table(16, 1000);
  lumo_dispatch_counts counts;
  recorder host;
  (void)data;
  recorder_init(&host);
  fixture_engine();
  /* No listener has been set yet, and that counts as having no queue. */
  CHECK_INT(lumo_dispatch_events(fixture_media(), 1, 0, &counts), LUMO_ERROR_NOT_QUEUED);
  CHECK_INT(lumo_set_listener(fixture_media(), &table, &host), LUMO_OK);
  fire("ValueEvent");
  CHECK_INT(lumo_dispatch_events(fixture_media(), 0, 0, &counts), LUMO_ERROR_INVALID_ARGUMENT);
  CHECK_INT(lumo_dispatch_events(fixture_media(), 1, -2, &counts), LUMO_ERROR_INVALID_ARGUMENT);
  CHECK_INT(lumo_dispatch_events(fixture_media(), 1, INT32_MIN, &counts), LUMO_ERROR_INVALID_ARGUMENT);
  CHECK_INT(lumo_dispatch_events(NULL, 1, 0, &counts), LUMO_ERROR_NULL_ARGUMENT);
  CHECK_INT(counts.delivered, 0);
  CHECK_TEXT(recorder_take(&host), "");
  /* Leaving out the counts is allowed, and the event that the refused calls left in the queue
     arrives now. */
  CHECK_INT(lumo_dispatch_events(fixture_media(), 1, 0, NULL), LUMO_OK);
  CHECK_TEXT(recorder_take(&host), "OnValueEvent(-81)\n");
  lumo_set_listener(fixture_media(), NULL, NULL);
  recorder_destroy(&host);
}

int main(int argc, char** argv) {
  /* The 8 stands for the cases added one by one below. With the 5 bad tables that makes 13 places,
     so a further case needs a larger number here. */
  check_case cases[COUNT(kBadTables) + 8];
  /* The cases point at these names, so they must last until check_run() is done. The longest takes
     54 of the 96 bytes; snprintf would cut a longer one short. */
  static char names[COUNT(kBadTables)][96];
  size_t count = 0, i;
  cases[count++] =
      (check_case){"EventsWaitForDispatchAndArriveInOrder", events_wait_for_dispatch_and_arrive_in_order, NULL};
  cases[count++] = (check_case){"AFullQueueDropsAndASwitchDiscardsAndBothAreReported",
                                a_full_queue_drops_and_a_switch_discards_and_both_are_reported, NULL};
  cases[count++] = (check_case){"TheHandleIsSignalledExactlyWhileEventsWait",
                                the_handle_is_signalled_exactly_while_events_wait, NULL};
  cases[count++] = (check_case){"HandlersJoinShowTheRemoteViewAndSwapFromInside",
                                handlers_join_show_the_remote_view_and_swap_from_inside, NULL};
  cases[count++] = (check_case){"DispatchFromAnEngineThreadCallbackIsRefused",
                                dispatch_from_an_engine_thread_callback_is_refused, NULL};
  cases[count++] = (check_case){"ASecondDispatchingThreadIsToldBusy", a_second_dispatching_thread_is_told_busy, NULL};
  cases[count++] = (check_case){"BadDispatchesAreRefused", bad_dispatches_are_refused, NULL};
  cases[count++] = (check_case){"QueuedAndEngineThreadTablesUnderManyEngineThreads",
                                queued_and_engine_thread_tables_under_many_engine_threads, NULL};
  for (i = 0; i < COUNT(kBadTables); ++i) {
    snprintf(names[i], sizeof names[i], "BadTablesAreRefusedAndKeepTheListener/%s", kBadTables[i].name);
    /* The row's address becomes the test's data argument, so one function serves all the bad
       tables. */
    cases[count++] = (check_case){names[i], bad_tables_are_refused_and_keep_the_listener, &kBadTables[i]};
  }
  return check_run(cases, count, argc, argv);
}
