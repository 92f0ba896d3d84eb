/* The listener rule under many engine threads: once lumo_set_listener returns
 * from outside the callbacks, no callback runs with a user pointer replaced
 * before the call began, so the host may free it at once, whichever other host
 * threads call at the same time; from inside callbacks it returns without
 * waiting, also on several engine threads at once.
 *
 * Each user pointer is a host_state that the test poisons and frees as soon as the
 * rule allows; every callback first checks that its state is still alive. */
#include <pthread.h>
#include <sched.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "tests/capi/Fixture.h"
#include "tests/capi/Recorder.h"

enum {
  kEngineThreads = 64, /* more than the cores of this machine and of CI */
  kMaxHostThreads = 4,
  kEventsPerThread = 400,
  kSwapEveryNthEvent = 8, /* inside the callbacks, per engine thread */
  /* A host thread swaps from outside while engines fire, at most this often: the
   * run then has a bound that does not depend on how long the scheduler lets the
   * host threads run before the engine threads. */
  kMaxSwapsPerHost = 2000,
  kLingerYields = 20, /* after a swap from inside, before the callback returns */
  kAlive = 0x5AFE5AFE,
  kPoisoned = 0x0DEAD0DE
};

/* ---- Host states, poisoned and freed once the rule says they are unused ---- */

/* A state's ticket is taken once lumo_set_listener with it has returned: from
 * then on its table is replaced by every later lumo_set_listener. So a call from
 * outside that began when the last ticket was T may free, once it returns, every
 * state whose ticket is T or less. */
typedef struct host_state {
  uint32_t magic;
  long ticket;             /* 0 while lumo_set_listener with it has not returned */
  struct host_state* next; /* registration order */
} host_state;

static pthread_mutex_t states_lock = PTHREAD_MUTEX_INITIALIZER;
static host_state* first_state; /* not freed yet, oldest first */
static host_state* last_state;
static long tickets;            /* the last ticket taken */
static long touched_after_free; /* a callback saw a poisoned state */

/* A new live state, registered last; the caller holds states_lock. */
static host_state* new_state_locked(void) {
  host_state* state = (host_state*)calloc(1, sizeof *state);
  state->magic = kAlive;
  if (last_state != NULL) {
    last_state->next = state;
  } else {
    first_state = state;
  }
  last_state = state;
  return state;
}

/* The caller holds states_lock. */
static void take_ticket_locked(host_state* state) { state->ticket = ++tickets; }

/* Poisons and frees `state`, unlinked by the caller. */
static void poison_and_free(host_state* state) {
  state->magic = kPoisoned;
  free(state);
}

/* Poisons and frees every state with a ticket up to `last`; the caller holds
 * states_lock. */
static void free_states_up_to_ticket_locked(long last) {
  host_state** link = &first_state;
  host_state* previous = NULL;
  while (*link != NULL) {
    host_state* state = *link;
    if (state->ticket != 0 && state->ticket <= last) {
      *link = state->next;
      if (last_state == state) {
        last_state = previous;
      }
      poison_and_free(state);
    } else {
      previous = state;
      link = &state->next;
    }
  }
}

static void free_all_states(void) {
  pthread_mutex_lock(&states_lock);
  while (first_state != NULL) {
    host_state* next = first_state->next;
    poison_and_free(first_state);
    first_state = next;
  }
  last_state = NULL;
  pthread_mutex_unlock(&states_lock);
}

static void check_alive(const host_state* state) {
  if (state->magic != kAlive) {
    pthread_mutex_lock(&states_lock);
    ++touched_after_free;
    pthread_mutex_unlock(&states_lock);
  }
}

/* From outside, which must not hold states_lock (callbacks may take it): sets
 * `table` with a new state, then frees what the rule allows. */
static void set_from_outside_and_free(const lumo_event_table* table) {
  host_state* state;
  long began;
  pthread_mutex_lock(&states_lock);
  state = new_state_locked();
  began = tickets;
  pthread_mutex_unlock(&states_lock);
  CHECK_INT(lumo_set_listener(fixture_media(), table, state), LUMO_OK);
  pthread_mutex_lock(&states_lock);
  take_ticket_locked(state);
  free_states_up_to_ticket_locked(began);
  pthread_mutex_unlock(&states_lock);
}

/* ---- Engine threads ---- */

/* The events heard on the calling engine thread (callbacks run on the thread
 * that delivers the event). */
static pthread_key_t heard_on_this_thread;
static pthread_mutex_t firing_lock = PTHREAD_MUTEX_INITIALIZER;
static int threads_firing;

static long* heard_here(void) { return (long*)pthread_getspecific(heard_on_this_thread); }

static void* fire_events(void* unused) {
  long own = 0;
  int i;
  (void)unused;
  pthread_setspecific(heard_on_this_thread, &own);
  for (i = 0; i < kEventsPerThread; ++i) {
    simc_fire_event("ValueEvent");
  }
  pthread_mutex_lock(&firing_lock);
  --threads_firing;
  pthread_mutex_unlock(&firing_lock);
  return NULL;
}

static int still_firing(void) {
  int firing;
  pthread_mutex_lock(&firing_lock);
  firing = threads_firing;
  pthread_mutex_unlock(&firing_lock);
  return firing > 0;
}

static lumo_event_table value_table(void(LUMO_C_CALL* on_value)(void*, int32_t)) {
  lumo_event_table table;
  memset(&table, 0, sizeof table);
  table.size = sizeof table;
  table.on_value_event = on_value;
  return table;
}

/* Liveness made certain rather than hoped for: however the swaps fell, once they
 * have stopped a table set from outside hears the next event. */
static void check_last_table_hears_the_next_event(void(LUMO_C_CALL* on_value)(void*, int32_t)) {
  const lumo_event_table table = value_table(on_value);
  long own = 0;
  pthread_setspecific(heard_on_this_thread, &own);
  set_from_outside_and_free(&table);
  simc_fire_event("ValueEvent");
  pthread_setspecific(heard_on_this_thread, NULL);
  CHECK_INT(own, 1);
}

static void* run_swapper(void* swapper) {
  (*(void (**)(void))swapper)();
  return NULL;
}

/* Runs `swapper` on `host_threads` host threads at once while kEngineThreads
 * threads deliver, then checks that a table with `on_value` hears an event once
 * all are done. */
static void deliver_on_many_threads_while(int host_threads, void (*swapper)(void),
                                          void(LUMO_C_CALL* on_value)(void*, int32_t)) {
  pthread_t threads[kEngineThreads];
  pthread_t hosts[kMaxHostThreads];
  int i;
  pthread_key_create(&heard_on_this_thread, NULL);
  touched_after_free = 0;
  threads_firing = kEngineThreads;
  for (i = 0; i < kEngineThreads; ++i) {
    pthread_create(&threads[i], NULL, fire_events, NULL);
  }
  for (i = 0; i < host_threads; ++i) {
    pthread_create(&hosts[i], NULL, run_swapper, &swapper);
  }
  for (i = 0; i < host_threads; ++i) {
    pthread_join(hosts[i], NULL);
  }
  for (i = 0; i < kEngineThreads; ++i) {
    pthread_join(threads[i], NULL);
  }
  check_last_table_hears_the_next_event(on_value);
  pthread_key_delete(heard_on_this_thread);
}

/* ---- Outside the callbacks: a host thread swaps, freeing at once ---- */

static void LUMO_C_CALL hear_value(void* user, int32_t a) {
  (void)a;
  check_alive((const host_state*)user);
  ++*heard_here();
}

/* Sets a new state (every fifth time with no table), freeing as it goes. */
static void swap_and_free_from_outside(void) {
  const lumo_event_table table = value_table(hear_value);
  int swaps = 0;
  while (swaps < kMaxSwapsPerHost && still_firing()) {
    set_from_outside_and_free(++swaps % 5 == 0 ? NULL : &table);
  }
}

static void previous_user_is_never_touched_once_set_listener_returned(const void* data) {
  (void)data;
  fixture_engine();
  deliver_on_many_threads_while(1, swap_and_free_from_outside, hear_value);
  CHECK_INT(lumo_set_listener(fixture_media(), NULL, NULL), LUMO_OK);
  free_all_states();
  CHECK_INT(touched_after_free, 0);
}

/* ---- Inside the callbacks: engine threads swap too ---- */

/* Stays inside the callback a little, so that callers from outside overlap it. */
static void linger(void) {
  int i;
  for (i = 0; i < kLingerYields; ++i) {
    sched_yield();
  }
}

/* Every kSwapEveryNthEvent-th callback on a thread sets a new state from inside,
 * under states_lock, which is allowed inside a callback, where lumo_set_listener
 * does not wait. */
static void LUMO_C_CALL hear_value_and_swap(void* user, int32_t a) {
  long* own = heard_here();
  (void)a;
  check_alive((const host_state*)user);
  if (++*own % kSwapEveryNthEvent == 0) {
    const lumo_event_table table = value_table(hear_value_and_swap);
    host_state* state;
    pthread_mutex_lock(&states_lock);
    state = new_state_locked();
    CHECK_INT(lumo_set_listener(fixture_media(), &table, state), LUMO_OK);
    take_ticket_locked(state);
    pthread_mutex_unlock(&states_lock);
    linger();
    check_alive((const host_state*)user);
  }
}

static void swap_from_outside_while_callbacks_swap(void) {
  const lumo_event_table table = value_table(hear_value_and_swap);
  int swaps;
  for (swaps = 0; swaps < kMaxSwapsPerHost && still_firing(); ++swaps) {
    set_from_outside_and_free(&table);
  }
}

/* `data` points at the number of host threads that swap from outside at once. */
static void set_listener_inside_callbacks_of_many_threads_returns_and_frees_after_outside_call(const void* data) {
  const lumo_event_table table = value_table(hear_value_and_swap);
  fixture_engine();
  set_from_outside_and_free(&table);
  deliver_on_many_threads_while(*(const int*)data, swap_from_outside_while_callbacks_swap, hear_value_and_swap);
  CHECK_INT(lumo_set_listener(fixture_media(), NULL, NULL), LUMO_OK);
  free_all_states();
  CHECK_INT(touched_after_free, 0);
}

/* ---- Two engine threads inside callbacks of one table, swapping at once ---- */

static pthread_mutex_t meeting_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t meeting_changed = PTHREAD_COND_INITIALIZER;
static int arrived;
static recorder* next_host;

/* Waits until both engine threads are inside, then both replace the table: were
 * lumo_set_listener to wait for running callbacks, each would wait for the other. */
static void LUMO_C_CALL meet_then_swap(void* user, int32_t a) {
  (void)user;
  (void)a;
  pthread_mutex_lock(&meeting_lock);
  ++arrived;
  pthread_cond_broadcast(&meeting_changed);
  while (arrived < 2) {
    pthread_cond_wait(&meeting_changed, &meeting_lock);
  }
  pthread_mutex_unlock(&meeting_lock);
  CHECK_INT(lumo_set_listener(fixture_media(), recorder_table(), next_host), LUMO_OK);
}

static void* fire_one_value_event(void* unused) {
  (void)unused;
  simc_fire_event("ValueEvent");
  return NULL;
}

static void set_listener_inside_callbacks_of_two_threads_at_once_returns(const void* data) {
  const lumo_event_table table = value_table(meet_then_swap);
  pthread_t threads[2];
  recorder host;
  int i;
  (void)data;
  recorder_init(&host);
  fixture_engine();
  arrived = 0;
  next_host = &host;
  CHECK_INT(lumo_set_listener(fixture_media(), &table, NULL), LUMO_OK);
  for (i = 0; i < 2; ++i) {
    pthread_create(&threads[i], NULL, fire_one_value_event, NULL);
  }
  for (i = 0; i < 2; ++i) {
    pthread_join(threads[i], NULL);
  }
  simc_fire_event("TextEvent");
  CHECK_INT(arrived, 2);
  CHECK_TEXT(recorder_take(&host), "OnTextEvent(\"text\\xc0\")\n");
  CHECK_INT(lumo_set_listener(fixture_media(), NULL, NULL), LUMO_OK);
  recorder_destroy(&host);
}

int main(int argc, char** argv) {
  static const int one_host = 1, two_hosts = 2, four_hosts = kMaxHostThreads;
  static const check_case cases[] = {
      {"PreviousUserIsNeverTouchedOnceSetListenerReturned", previous_user_is_never_touched_once_set_listener_returned,
       NULL},
      {"SetListenerInsideCallbacksOfManyThreadsReturnsAndFreesAfterOutsideCall",
       set_listener_inside_callbacks_of_many_threads_returns_and_frees_after_outside_call, &one_host},
      {"SetListenerInsideCallbacksWhileTwoHostsCallFromOutsideFreesAfterEachOutsideCall",
       set_listener_inside_callbacks_of_many_threads_returns_and_frees_after_outside_call, &two_hosts},
      {"SetListenerInsideCallbacksWhileFourHostsCallFromOutsideFreesAfterEachOutsideCall",
       set_listener_inside_callbacks_of_many_threads_returns_and_frees_after_outside_call, &four_hosts},
      {"SetListenerInsideCallbacksOfTwoThreadsAtOnceReturns",
       set_listener_inside_callbacks_of_two_threads_at_once_returns, NULL},
  };
  return check_run(cases, sizeof cases / sizeof cases[0], argc, argv);
}
