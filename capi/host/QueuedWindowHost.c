/* lumo-queued-window-host: a Win32 host with a message loop that takes its events
 * on its UI thread through queued delivery. The library posts a message to the
 * host's window when events start waiting, and its event HANDLE is signalled
 * while they wait; the loop sleeps in MsgWaitForMultipleObjects on both and
 * dispatches on either. It joins a channel on the stand-in engine, which answers
 * from an engine thread of its own; the callback for the remote user shows that
 * user's view from inside. Prints a transcript; exits 0 only when every event
 * came on the UI thread (its thread id is checked) and every answer was the
 * expected one. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "capi/lumo_media_c.h"
#include "capi/testkit/SimControlC.h"

#define EVENTS_WAITING (WM_APP + 1)

static lumo_media* media;
static DWORD ui_thread;
static int events, failures, messages;

static void check(int ok, const char* what) {
  if (!ok) {
    printf("FAILED: %s\n", what);
    ++failures;
  }
}

static const char* thread_name(void) { return GetCurrentThreadId() == ui_thread ? "the UI thread" : "ANOTHER THREAD"; }

static void LUMO_C_CALL on_join(void* user, int32_t result, const char* channel, int32_t length, int32_t elapsed) {
  (void)user;
  printf("event -> on_join_channel_result(%d, \"%.*s\", %d) on %s\n", (int)result, (int)length, channel, (int)elapsed,
         thread_name());
  check(GetCurrentThreadId() == ui_thread, "the join result on the UI thread");
  check(result == 0, "joined");
  ++events;
}

static void LUMO_C_CALL on_user(void* user, const char* user_id, int32_t length, int32_t a) {
  int32_t shown = -1;
  (void)user;
  printf("event -> on_user_value_event_a(\"%.*s\", %d) on %s\n", (int)length, user_id, (int)a, thread_name());
  check(GetCurrentThreadId() == ui_thread, "the remote user on the UI thread");
  check(lumo_set_remote_view(media, user_id, length, (void*)0x2000) == LUMO_OK, "set the remote view");
  check(lumo_show_remote_video(media, user_id, length, &shown) == LUMO_OK, "show the remote video");
  printf("host  -> lumo_show_remote_video(\"%.*s\") from the callback: %d\n", (int)length, user_id, (int)shown);
  ++events;
}

static void dispatch(const char* woken_by) {
  lumo_dispatch_counts counts;
  check(lumo_dispatch_events(media, 16, 0, &counts) == LUMO_OK, "dispatch");
  printf("loop  -> woken by %s: %d delivered, %llu dropped, %llu discarded\n", woken_by, (int)counts.delivered,
         (unsigned long long)counts.dropped, (unsigned long long)counts.discarded);
}

static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == EVENTS_WAITING) {
    ++messages;
    dispatch("the window message");
    return 0;
  }
  return DefWindowProcW(window, message, w, l);
}

int main(void) {
  WNDCLASSW window_class;
  HWND window;
  lumo_event_table table;
  lumo_join_info info;
  lumo_event_handle waiting;
  ui_thread = GetCurrentThreadId();
  simc_set_behaviour(1);
  media = lumo_create_instance();

  memset(&window_class, 0, sizeof window_class);
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = GetModuleHandleW(NULL);
  window_class.lpszClassName = L"lumo-queued-window-host";
  check(RegisterClassW(&window_class) != 0, "register the window class");
  window = CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL,
                           window_class.hInstance, NULL);
  check(window != NULL, "create the message window");

  memset(&table, 0, sizeof table);
  table.size = sizeof table;
  table.on_join_channel_result = on_join;
  table.on_user_value_event_a = on_user;
  table.delivery = LUMO_DELIVERY_QUEUED;
  table.queue_events = LUMO_QUEUE_EVENTS_DEFAULT;
  table.queue_bytes = LUMO_QUEUE_BYTES_DEFAULT;
  table.notify_window = window;
  table.notify_message = EVENTS_WAITING;
  check(lumo_set_listener(media, &table, NULL) == LUMO_OK, "set the queued listener");
  check(lumo_get_event_handle(media, &waiting) == LUMO_OK, "get the event handle");
  check(lumo_init(media, "logs", -1, 1) == LUMO_OK, "init");

  memset(&info, 0, sizeof info);
  info.size = sizeof info;
  info.text_c.data = "window-room";
  info.text_c.length = -1;
  check(lumo_join_channel(media, &info) == LUMO_OK, "join");
  printf("host  -> lumo_join_channel(\"window-room\"): the answer comes from an engine thread, queued\n");

  /* The UI thread's loop: window messages, and the queue's event HANDLE. */
  while (events < 2 && failures == 0) {
    const DWORD woken = MsgWaitForMultipleObjects(1, &waiting, FALSE, INFINITE, QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0) {
      dispatch("the event handle");
    } else if (woken == WAIT_OBJECT_0 + 1) {
      MSG message;
      while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
      }
    } else {
      check(0, "MsgWaitForMultipleObjects");
    }
  }
  {
    /* The message is posted before the queue can be drained: it is here by now,
     * whichever of the two woke the loop. */
    MSG message;
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&message);
    }
  }
  check(messages >= 1, "the window received the message");
  printf("loop  -> %d window message(s) received\n", messages);
  CloseHandle(waiting);
  simc_stop_engine_threads();
  lumo_set_listener(media, NULL, NULL);
  DestroyWindow(window);
  lumo_release_instance(media);
  printf("%s: %d events on the UI thread\n", failures == 0 ? "PASSED" : "FAILED", events);
  return failures == 0 ? 0 : 1;
}
