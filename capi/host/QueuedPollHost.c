/* lumo-queued-poll-host: a C host with a poll() loop that takes its events on its
 * own thread through queued delivery. It joins a channel on the stand-in engine,
 * which answers from an engine thread of its own; the queue's descriptor wakes
 * the loop, lumo_dispatch_events runs the callbacks on the loop's thread, and
 * the callback for the remote user shows that user's view, calling the library
 * from inside. Prints a transcript; exits 0 only when every event came on the
 * loop's thread and every answer was the expected one. */
#include <poll.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "capi/lumo_media_c.h"
#include "capi/testkit/SimControlC.h"

typedef struct host {
  lumo_media* media;
  pthread_t loop_thread;
  int events;
  int failures;
} host;

static void check(host* self, int ok, const char* what) {
  if (!ok) {
    printf("FAILED: %s\n", what);
    ++self->failures;
  }
}

static const char* thread_name(const host* self) {
  return pthread_equal(pthread_self(), self->loop_thread) ? "the loop's thread" : "ANOTHER THREAD";
}

static void LUMO_C_CALL on_join(void* user, int32_t result, const char* channel, int32_t length, int32_t elapsed) {
  host* self = (host*)user;
  printf("event -> on_join_channel_result(%d, \"%.*s\", %d) on %s\n", result, (int)length, channel, elapsed,
         thread_name(self));
  check(self, pthread_equal(pthread_self(), self->loop_thread), "the join result on the loop's thread");
  check(self, result == 0, "joined");
  ++self->events;
}

static void LUMO_C_CALL on_user(void* user, const char* user_id, int32_t length, int32_t a) {
  host* self = (host*)user;
  int32_t shown = -1;
  printf("event -> on_user_value_event_a(\"%.*s\", %d) on %s\n", (int)length, user_id, a, thread_name(self));
  check(self, pthread_equal(pthread_self(), self->loop_thread), "the remote user on the loop's thread");
  /* On the host's thread: the library may be called right here. */
  check(self, lumo_set_remote_view(self->media, user_id, length, (void*)0x2000) == LUMO_OK, "set the remote view");
  check(self, lumo_show_remote_video(self->media, user_id, length, &shown) == LUMO_OK, "show the remote video");
  printf("host  -> lumo_show_remote_video(\"%.*s\") from the callback: %d\n", (int)length, user_id, shown);
  ++self->events;
}

int main(void) {
  host self;
  lumo_event_table table;
  lumo_join_info info;
  lumo_event_handle fd;
  int wakeups = 0;
  memset(&self, 0, sizeof self);
  self.loop_thread = pthread_self();
  simc_set_behaviour(1);
  self.media = lumo_create_instance();

  memset(&table, 0, sizeof table);
  table.size = sizeof table;
  table.on_join_channel_result = on_join;
  table.on_user_value_event_a = on_user;
  table.delivery = LUMO_DELIVERY_QUEUED;
  table.queue_events = LUMO_QUEUE_EVENTS_DEFAULT;
  table.queue_bytes = LUMO_QUEUE_BYTES_DEFAULT;
  check(&self, lumo_set_listener(self.media, &table, &self) == LUMO_OK, "set the queued listener");
  check(&self, lumo_get_event_handle(self.media, &fd) == LUMO_OK, "get the event descriptor");
  check(&self, lumo_init(self.media, "logs", -1, 1) == LUMO_OK, "init");

  memset(&info, 0, sizeof info);
  info.size = sizeof info;
  info.text_c.data = "poll-room";
  info.text_c.length = -1;
  check(&self, lumo_join_channel(self.media, &info) == LUMO_OK, "join");
  printf("host  -> lumo_join_channel(\"poll-room\"): the answer comes from an engine thread, queued\n");

  /* The loop: sleep in poll() until the descriptor says events wait. */
  while (self.events < 2 && self.failures == 0) {
    struct pollfd entry;
    lumo_dispatch_counts counts;
    entry.fd = fd;
    entry.events = POLLIN;
    entry.revents = 0;
    if (poll(&entry, 1, -1) != 1) {
      check(&self, 0, "poll");
      break;
    }
    ++wakeups;
    check(&self, lumo_dispatch_events(self.media, 16, 0, &counts) == LUMO_OK, "dispatch");
    printf("loop  -> woken (%d): %d delivered, %llu dropped, %llu discarded\n", wakeups, counts.delivered,
           (unsigned long long)counts.dropped, (unsigned long long)counts.discarded);
  }
  close(fd);
  simc_stop_engine_threads();
  lumo_set_listener(self.media, NULL, NULL);
  lumo_release_instance(self.media);
  printf("%s: %d events on the loop's thread\n", self.failures == 0 ? "PASSED" : "FAILED", self.events);
  return self.failures == 0 ? 0 : 1;
}
