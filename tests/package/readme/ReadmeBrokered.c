/* The brokered C fragment of the README's section "A first host through the
 * broker", compiled as written inside a complete C host. tests/package/readme-snippets.sh
 * writes the fragment to readme_brokered.inc beside a copy of this file named
 * host.c, builds it against lumo_media_remote of an install with its test kit
 * (pkg-config lumo_media_remote, and the test kit's lumo_sim_control_remote), and
 * runs it.
 *
 * This file supplies what the fragment calls the host's own: on_lost, my_state
 * and wait_for_loss, which stands in for a crash of the engine: it kills the
 * broker (its process id from the test kit), then waits until on_lost has run.
 * It passes when on_lost ran once with LUMO_ERROR_ENGINE_LOST and the handle the
 * fragment ends with is served by a new broker, and prints the word sizes of
 * the host and of that broker. */
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>

#include "capi/lumo_media_c.h"
#include "remote/testkit/SimControlRemote.h"

typedef struct loss_state {
  pthread_mutex_t mutex;
  pthread_cond_t heard;
  int calls;
  lumo_status status;
} loss_state;

static void LUMO_C_CALL on_lost(void* user, lumo_status status) {
  loss_state* state = (loss_state*)user;
  pthread_mutex_lock(&state->mutex);
  ++state->calls;
  state->status = status;
  pthread_cond_signal(&state->heard);
  pthread_mutex_unlock(&state->mutex);
}

/* Kills the broker, then waits until on_lost has run, at most 10 seconds: a guard
 * against a hang, the outcome is judged by what arrived. */
static void wait_for_loss(loss_state* state) {
  struct timespec until;
  int waited = 0;
  const pid_t broker = (pid_t)simc_broker_process_id();
  if (broker <= 0 || kill(broker, SIGKILL) != 0) {
    return;
  }
  clock_gettime(CLOCK_REALTIME, &until);
  until.tv_sec += 10;
  pthread_mutex_lock(&state->mutex);
  while (state->calls == 0 && waited != ETIMEDOUT) {
    waited = pthread_cond_timedwait(&state->heard, &state->mutex, &until);
  }
  pthread_mutex_unlock(&state->mutex);
}

static int failures;

/* The word size of process `id`'s program, from its ELF class; 0 when unknown. */
static int program_bits(pid_t id) {
  char path[64];
  unsigned char header[5] = {0};
  FILE* program;
  size_t read = 0;
  snprintf(path, sizeof path, "/proc/%d/exe", (int)id);
  program = fopen(path, "rb");
  if (program != NULL) {
    read = fread(header, 1, sizeof header, program);
    fclose(program);
  }
  return read == sizeof header && header[4] == 1 ? 32 : read == sizeof header && header[4] == 2 ? 64 : 0;
}

static void expect(const char* what, int holds) {
  printf("%s %s\n", holds ? "ok    " : "FAILED", what);
  failures += !holds;
}

/* The fragment; the handle it ends with, NULL when it returned early. */
static lumo_media* readme_brokered(loss_state* my_state) {
#include "readme_brokered.inc"
  return media;
}

int main(void) {
  loss_state state = {PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, 0, LUMO_OK};
  int32_t result = -99;
  lumo_media* media = readme_brokered(&state);
  expect("on_lost ran once with LUMO_ERROR_ENGINE_LOST", state.calls == 1 && state.status == LUMO_ERROR_ENGINE_LOST);
  /* Through the old handle, this fails with LUMO_ERROR_ENGINE_LOST. */
  expect("the new broker serves",
         media != NULL && lumo_init(media, "logs", -1, 2) == LUMO_OK && lumo_leave_channel(media, &result) == LUMO_OK);
  /* Which word sizes met: a 64-bit host with the 32-bit broker of a mixed install. */
  printf("brokered host: a %d-bit host, its broker %d-bit\n", (int)(8 * sizeof(void*)),
         program_bits((pid_t)simc_broker_process_id()));
  if (media != NULL) {
    lumo_set_listener(media, NULL, NULL);
    lumo_release_instance(media);
  }
  printf("brokered host: session %s\n", failures == 0 ? "passed" : "failed");
  return failures == 0 ? 0 : 1;
}
