/* lumo_media_c: the C interface to lumo_media, for hosts built with any compiler
 * or language (C, Microsoft's compiler, C#, Python ctypes, Node addons).
 *
 * A typical session:
 *   lumo_media* media = lumo_create_instance();      // the one manager, never freed
 *   lumo_set_listener(media, &table, user);          // events arrive on engine threads
 *   lumo_init(media, "logs", -1, 2);                 // starts the engine
 *   lumo_set_local_view(media, hwnd); lumo_start_preview(media, &result);
 *   lumo_join_channel(media, &info);                 // answered by on_join_channel_result
 *   lumo_leave_channel(media, &result);
 *   lumo_release_instance(media);                    // clears the initialised flag only
 *
 * CALLS. Every function is cdecl and exported under its plain name. Operations
 * that talk to the engine return a lumo_status; the engine's own int answer, or
 * the fixed answer without an engine (-1, 0 for the level getters), goes to the
 * int32_t* result, which may be NULL when the host does not want it. Negative
 * statuses are the library's own errors and never come from the engine.
 *
 * TEXTS IN are a pointer and a length in bytes; a length of -1 means the text ends
 * at its first NUL. Embedded NULs pass through where the C++ interface keeps them
 * (user ids); the engine itself reads a text up to its first NUL. A NULL pointer
 * is the empty text when the length is 0, an error otherwise.
 *
 * TEXTS OUT (the current devices) go into the caller's buffer: the function
 * returns the text's length in bytes, as snprintf does. When length < capacity
 * the buffer holds the text and a NUL; otherwise it holds the empty text (when
 * capacity > 0) and the host calls again with length + 1 bytes. The buffer may be
 * NULL when capacity is 0. A negative return is a lumo_status.
 *
 * LISTS (devices, screen sources) are lumo_list objects that the library
 * allocates in one block and the host frees with lumo_list_free. Item texts are
 * NUL-terminated and carry their lengths.
 *
 * RECORDS passed in (lumo_join_info, lumo_share_region, lumo_event_table) start
 * with their size in bytes: set it to sizeof. A later version may grow them at
 * the end; a size below the first version's is LUMO_ERROR_RECORD_SIZE. Fields
 * past the size the host gave are taken as zero.
 *
 * THREADS. Host calls run on the calling thread and must not overlap each other
 * (one host thread at a time); lumo_set_listener alone is safe at any time, from
 * any thread, also from inside a callback. Callbacks run on the engine's threads,
 * several at once; lumo_set_listener waits for the previous table's running
 * callbacks unless it is called from inside one (see there).
 *
 * CALLBACKS run synchronously on the engine thread that fired the event, before
 * the engine goes on; keep them short. A callback must not call any other lumo_
 * function than lumo_set_listener: the host's calls must not overlap, and the
 * callback runs while the host's own threads may be calling. A table can ask for
 * queued delivery instead (see "Queued delivery"): then its callbacks run on the
 * host's thread inside lumo_dispatch_events and may call the library. Texts given to a
 * callback are never NULL: a missing text is "" with length 0. An entry list
 * with count 0 may come with entries == NULL; otherwise entries holds count
 * records. Texts, lists and records are valid during the call only.
 *
 * No exception crosses this interface: a failure inside the library comes back as
 * LUMO_ERROR_NO_MEMORY or LUMO_ERROR_INTERNAL, and an exception thrown by a
 * callback (when the host is written in C++) drops that one event.
 *
 * GROWTH. This interface only grows: functions are never changed or removed, and
 * status codes are never renumbered or reused. Structs the library reads
 * (lumo_join_info, lumo_share_region, lumo_event_table) start with their size and
 * may gain fields at their end. Structs the library hands out, in arrays or as
 * event data (lumo_list_item, lumo_event_entry, the event records), never change:
 * a later version adds new structs and new callbacks at the end of the table
 * instead. */
#ifndef LUMO_MEDIA_C_H
#define LUMO_MEDIA_C_H

#include <stddef.h>
#include <stdint.h>

#include "capi/lumo_media_c_version.h" /* LUMO_C_VERSION_MAJOR, _MINOR, _PATCH */

/* major << 16 | minor << 8 | patch, as lumo_version() returns it. */
#define LUMO_C_VERSION ((LUMO_C_VERSION_MAJOR << 16) | (LUMO_C_VERSION_MINOR << 8) | LUMO_C_VERSION_PATCH)

#if defined(_WIN32)
#define LUMO_C_CALL __cdecl
#if defined(LUMO_MEDIA_C_BUILD)
#define LUMO_C_API __declspec(dllexport)
#else
#define LUMO_C_API __declspec(dllimport)
#endif
#else
#define LUMO_C_CALL
#define LUMO_C_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Statuses ---- */

typedef int32_t lumo_status;
#define LUMO_OK 0
/* The handle, a required pointer or a buffer with capacity > 0 is NULL; nothing ran. */
#define LUMO_ERROR_NULL_ARGUMENT (-1)
/* A text length below -1, or a buffer capacity below 0; nothing ran. */
#define LUMO_ERROR_LENGTH (-2)
/* A record's size is below its first version's; nothing ran. */
#define LUMO_ERROR_RECORD_SIZE (-3)
/* Memory ran out inside the library; the operation may have reached the engine. */
#define LUMO_ERROR_NO_MEMORY (-4)
/* Any other failure inside the library. */
#define LUMO_ERROR_INTERNAL (-5)
/* A value outside its range: a queue capacity below 1, an unknown delivery, a
 * dispatch of fewer than 1 event, a timeout below LUMO_WAIT_FOREVER; nothing ran. */
#define LUMO_ERROR_INVALID_ARGUMENT (-6)
/* lumo_dispatch_events without a queued listener registered; nothing delivered. */
#define LUMO_ERROR_NOT_QUEUED (-7)
/* lumo_dispatch_events from inside a callback it is delivering; nothing delivered. */
#define LUMO_ERROR_NESTED_DISPATCH (-8)
/* lumo_dispatch_events from inside a callback on an engine thread; nothing delivered. */
#define LUMO_ERROR_ENGINE_THREAD (-9)
/* lumo_dispatch_events while another thread is inside it; returned at once,
 * nothing delivered. */
#define LUMO_ERROR_BUSY (-10)
/* lumo_media_remote only: the broker process that held the engine is gone (it
 * exited or was killed, or the engine crashed it, or it was ended after a call's
 * deadline). Pending and later calls on the handle return this at once, the
 * listener's too: lumo_set_listener with a table, lumo_dispatch_events and
 * lumo_get_event_handle. Only lumo_set_listener with a NULL table still works on
 * a lost handle (LUMO_OK; once it returns no callback of the handle runs), and
 * lumo_release_instance does nothing. The handle's channel, queue and threads
 * are freed once the callbacks running at the loss have returned.
 * lumo_last_error_detail names the broker and how it ended. lumo_open_instance
 * starts a new broker. */
#define LUMO_ERROR_ENGINE_LOST (-11)
/* lumo_media_remote only: the broker beside the library could not be started (it
 * is missing or not executable, or the system refused a process or a channel),
 * or it started but did not answer the handshake within 10 seconds (it is then
 * ended). */
#define LUMO_ERROR_BROKER_START (-12)
/* lumo_media_remote only: the broker speaks another protocol version, or a
 * message broke the protocol (malformed, truncated or oversized); the channel
 * was closed and the broker ended. */
#define LUMO_ERROR_PROTOCOL (-13)
/* lumo_init only: the engine library could not create an engine. The manager
 * keeps none; its commands give their fixed answers without an engine, and a
 * later lumo_init tries again. lumo_last_error_detail says more. */
#define LUMO_ERROR_NO_ENGINE (-14)
/* lumo_init only: the engine was created but refused the log folder; the
 * engine runs, without the host's log folder. lumo_last_error_detail names it. */
#define LUMO_ERROR_LOG_FOLDER (-15)
/* lumo_media_remote only: the broker did not answer a call within the instance's
 * deadline (15 s unless LUMO_BROKER_CALL_DEADLINE_MS, in milliseconds, said
 * otherwise when the instance was opened); it was ended. Pending and later calls
 * on the handle return LUMO_ERROR_ENGINE_LOST, as after any other loss. */
#define LUMO_ERROR_ENGINE_HUNG (-16)
/* lumo_media_remote only: a text or list larger than the channel carries (64 MiB
 * a call or an answer: its texts' bytes plus 32 for each text and 8 for each
 * integer, beside a small fixed part); nothing ran (for
 * a list or a text out: nothing came back) and the session goes on.
 * lumo_last_error_detail gives the limit. */
#define LUMO_ERROR_TOO_LARGE (-17)

/* A short English text for `status`, such as "LUMO_OK: success"; a fixed text
 * for a code this version does not know. Never NULL; static, never freed. */
LUMO_C_API const char* LUMO_C_CALL lumo_status_text(lumo_status status);

/* What the calling thread's last failed lumo_ call knew of its failure, as
 * dlerror and sqlite3_errmsg give it: the argument and the fix, the broker's
 * path and cause, or the engine library's own error. Each thread has its own:
 * every lumo_ call that returns a failure status sets it (before it returns),
 * a call that succeeds leaves it as it was, and callbacks never change it. So
 * read it on the failing call's thread, before that thread's next failing call.
 * In lumo_media_remote a failure inside the broker gives the broker's own detail
 * after "the broker answered <status>: ", at most 8 KiB of it (a longer one is
 * cut and ends with its whole size). "" while no call of this thread has
 * failed. Never NULL; valid until the thread's next failing lumo_ call or its
 * end. */
LUMO_C_API const char* LUMO_C_CALL lumo_last_error_detail(void);

/* ---- Version and instance ---- */

/* The media manager, opaque. */
typedef struct lumo_media lumo_media;

/* LUMO_C_VERSION of the library actually loaded. */
LUMO_C_API uint32_t LUMO_C_CALL lumo_version(void);

/* The one media manager of the loaded library, created (without any engine call)
 * on the first call; the same handle afterwards. Any thread, also several at
 * once. NULL only when creating it failed (memory); a later call tries again.
 * The manager lives until the library is unloaded: never free the handle. */
LUMO_C_API lumo_media* LUMO_C_CALL lumo_create_instance(void);

/* lumo_create_instance with the reason of a failure: LUMO_OK with the handle in
 * *media, or a status with NULL there (LUMO_ERROR_NULL_ARGUMENT when media is
 * NULL). In process the only failure is LUMO_ERROR_NO_MEMORY; lumo_media_remote
 * adds LUMO_ERROR_BROKER_START and LUMO_ERROR_PROTOCOL (lumo_last_error_detail
 * names the broker's path and the cause), LUMO_ERROR_INVALID_ARGUMENT for a
 * LUMO_BROKER_CALL_DEADLINE_MS that is no number of milliseconds from 1 to
 * 86400000, and after its broker was lost it starts a new one and hands out a
 * new handle. */
LUMO_C_API lumo_status LUMO_C_CALL lumo_open_instance(lumo_media** media);

/* Clears the initialised flag so that the next lumo_init starts a new engine.
 * Nothing is destroyed; NULL does nothing. */
LUMO_C_API void LUMO_C_CALL lumo_release_instance(lumo_media* media);

/* ---- Start-up ---- */

/* Sets the engine's log folder and level (0..4; outside it clamped), creates the
 * engine and obtains its device managers. Does nothing while initialised
 * (LUMO_OK). LUMO_ERROR_NO_ENGINE when the engine library gave no engine (not
 * initialised: a later lumo_init tries again); LUMO_ERROR_LOG_FOLDER when the
 * engine answered the log folder with a result other than 0 (initialised, the
 * engine runs). */
LUMO_C_API lumo_status LUMO_C_CALL lumo_init(lumo_media* media, const char* log_dir, int32_t log_dir_length,
                                             int32_t log_level);
/* Clears the initialised flag only. */
LUMO_C_API lumo_status LUMO_C_CALL lumo_uninit(lumo_media* media);

/* ---- Windows (native handles, stored and passed on, never opened) ---- */

LUMO_C_API lumo_status LUMO_C_CALL lumo_set_local_view(lumo_media* media, void* view);
/* Stores a remote user's camera window for the next lumo_show_remote_video. */
LUMO_C_API lumo_status LUMO_C_CALL lumo_set_remote_view(lumo_media* media, const char* user_id, int32_t user_id_length,
                                                        void* view);
/* Stores the one window for every remote screen share. */
LUMO_C_API lumo_status LUMO_C_CALL lumo_set_screen_view(lumo_media* media, void* view);

/* ---- Local preview ---- */

/* 0: 480x360 at 15, 1 (initial): 1280x720 at 30, other: 640x480 at 15; for the
 * next lumo_start_preview. No engine call. */
LUMO_C_API lumo_status LUMO_C_CALL lumo_set_video_profile(lumo_media* media, int32_t profile);
LUMO_C_API lumo_status LUMO_C_CALL lumo_start_preview(lumo_media* media, int32_t* result);
LUMO_C_API lumo_status LUMO_C_CALL lumo_stop_preview(lumo_media* media, int32_t* result);

/* ---- Channel ---- */

/* A text in: bytes and their length, -1 for NUL-terminated (NULL with 0: empty). */
typedef struct lumo_text {
  const char* data;
  int32_t length;
} lumo_text;

typedef struct lumo_join_info {
  uint32_t size; /* sizeof(lumo_join_info) */
  lumo_text text_a;
  lumo_text text_b;
  lumo_text text_c; /* also the channel */
  lumo_text text_d;
  lumo_text text_e;
  int64_t number;
  lumo_text list_item;
} lumo_join_info;
/* The first version's size, the smallest the library accepts; it never changes. */
#define LUMO_JOIN_INFO_SIZE_V1 ((uint32_t)(offsetof(lumo_join_info, list_item) + sizeof(lumo_text)))

/* Sets the engine's log level to 3, applies the join settings and enters the
 * channel text_c; the engine answers with on_join_channel_result. */
LUMO_C_API lumo_status LUMO_C_CALL lumo_join_channel(lumo_media* media, const lumo_join_info* info);
/* Ends the preview, then leaves: the leave's result. */
LUMO_C_API lumo_status LUMO_C_CALL lumo_leave_channel(lumo_media* media, int32_t* result);

/* ---- Remote views ---- */

LUMO_C_API lumo_status LUMO_C_CALL lumo_show_remote_video(lumo_media* media, const char* user_id,
                                                          int32_t user_id_length, int32_t* result);
LUMO_C_API lumo_status LUMO_C_CALL lumo_hide_remote_video(lumo_media* media, const char* user_id,
                                                          int32_t user_id_length);
LUMO_C_API lumo_status LUMO_C_CALL lumo_show_remote_screen(lumo_media* media, const char* user_id,
                                                           int32_t user_id_length, int32_t* result);
LUMO_C_API lumo_status LUMO_C_CALL lumo_hide_remote_screen(lumo_media* media, const char* user_id,
                                                           int32_t user_id_length, int32_t* result);

/* ---- Lists ---- */

typedef struct lumo_list_item {
  const char* first; /* NUL-terminated; the engine's first text (a device's id) */
  int32_t first_length;
  const char* second; /* the engine's second text (a device's name) */
  int32_t second_length;
} lumo_list_item;

typedef struct lumo_list {
  int32_t count;
  const lumo_list_item* items; /* count items, in the engine's order */
} lumo_list;

/* Frees a list from this library; NULL does nothing. */
LUMO_C_API void LUMO_C_CALL lumo_list_free(lumo_list* list);

/* ---- Devices ----
 * A list getter stores a new list (empty without the device manager) in *list, or
 * NULL on an error. A text getter works as TEXTS OUT above (empty without the
 * device manager). A device is selected by its first text. */

LUMO_C_API lumo_status LUMO_C_CALL lumo_get_recording_devices(lumo_media* media, lumo_list** list);
LUMO_C_API int32_t LUMO_C_CALL lumo_get_current_recording_device(lumo_media* media, char* buffer, int32_t capacity);
LUMO_C_API lumo_status LUMO_C_CALL lumo_set_current_recording_device(lumo_media* media, const char* device,
                                                                     int32_t device_length, int32_t* result);
LUMO_C_API lumo_status LUMO_C_CALL lumo_set_recording_level(lumo_media* media, int32_t level);
LUMO_C_API lumo_status LUMO_C_CALL lumo_get_recording_level(lumo_media* media, int32_t* result);
LUMO_C_API lumo_status LUMO_C_CALL lumo_get_playout_devices(lumo_media* media, lumo_list** list);
LUMO_C_API int32_t LUMO_C_CALL lumo_get_current_playout_device(lumo_media* media, char* buffer, int32_t capacity);
LUMO_C_API lumo_status LUMO_C_CALL lumo_set_current_playout_device(lumo_media* media, const char* device,
                                                                   int32_t device_length, int32_t* result);
LUMO_C_API lumo_status LUMO_C_CALL lumo_set_playout_level(lumo_media* media, int32_t level);
LUMO_C_API lumo_status LUMO_C_CALL lumo_get_playout_level(lumo_media* media, int32_t* result);
LUMO_C_API lumo_status LUMO_C_CALL lumo_get_camera_devices(lumo_media* media, lumo_list** list);
LUMO_C_API int32_t LUMO_C_CALL lumo_get_current_camera(lumo_media* media, char* buffer, int32_t capacity);
LUMO_C_API lumo_status LUMO_C_CALL lumo_set_current_camera(lumo_media* media, const char* device, int32_t device_length,
                                                           int32_t* result);

/* ---- Screen sharing and forwarded engine commands ---- */

typedef struct lumo_share_region {
  uint32_t size; /* sizeof(lumo_share_region) */
  int32_t flag;  /* 0 false, any other value true */
  int32_t value1;
  int32_t value2;
  int32_t value3;
  int32_t value4;
} lumo_share_region;
#define LUMO_SHARE_REGION_SIZE_V1 ((uint32_t)(offsetof(lumo_share_region, value4) + sizeof(int32_t)))

LUMO_C_API lumo_status LUMO_C_CALL lumo_forward_engine_command_a(lumo_media* media, int32_t a, int32_t b,
                                                                 int32_t* result);
LUMO_C_API lumo_status LUMO_C_CALL lumo_forward_engine_command_b(lumo_media* media, int32_t a, int32_t b,
                                                                 int32_t* result);
LUMO_C_API lumo_status LUMO_C_CALL lumo_forward_engine_command_c(lumo_media* media, int32_t value, int32_t* result);
/* Source type 2 asks the engine with its flag set, any other without. */
LUMO_C_API lumo_status LUMO_C_CALL lumo_get_screen_share_sources(lumo_media* media, int32_t source_type,
                                                                 lumo_list** list);
LUMO_C_API lumo_status LUMO_C_CALL lumo_share_screen_source_a(lumo_media* media, int32_t source_id,
                                                              const lumo_share_region* region, int32_t* result);
LUMO_C_API lumo_status LUMO_C_CALL lumo_share_screen_source_b(lumo_media* media, int32_t source_id,
                                                              const lumo_share_region* region, int32_t* result);
LUMO_C_API lumo_status LUMO_C_CALL lumo_forward_engine_command_d(lumo_media* media, int32_t* result);
LUMO_C_API lumo_status LUMO_C_CALL lumo_forward_engine_command_e(lumo_media* media, int32_t value, int32_t* result);
LUMO_C_API lumo_status LUMO_C_CALL lumo_forward_engine_command_f(lumo_media* media, int32_t a, int32_t b, int32_t c,
                                                                 int32_t* result);

/* ---- Events ----
 * Texts arrive as a pointer and a length (also NUL-terminated); lists as an array
 * and a count; records as the structs below. All of it is valid only during the
 * call: copy what you keep. */

typedef struct lumo_event_entry {
  const char* text;
  int32_t text_length;
  int32_t flag; /* 0 or 1 */
  int32_t value1;
  int32_t value2;
} lumo_event_entry;

typedef struct lumo_event_record_a {
  int32_t values[30];
} lumo_event_record_a;

typedef struct lumo_event_record_b {
  int32_t values[4];
} lumo_event_record_b;

typedef struct lumo_event_record_c {
  int32_t values[5];
} lumo_event_record_c;

/* The library fills only the text; the values arrive as 0. */
typedef struct lumo_text_event_record_a {
  const char* text;
  int32_t text_length;
  int32_t values[6];
} lumo_text_event_record_a;

typedef struct lumo_text_event_record_b {
  const char* text;
  int32_t text_length;
  int32_t values[7];
} lumo_text_event_record_b;

/* The host's callbacks, in the order of the C++ listener; a NULL entry is not
 * interested. `user` is the pointer given to lumo_set_listener. */
typedef struct lumo_event_table {
  uint32_t size; /* sizeof(lumo_event_table) */
  void(LUMO_C_CALL* on_join_channel_result)(void* user, int32_t result, const char* channel, int32_t channel_length,
                                            int32_t elapsed);
  void(LUMO_C_CALL* on_text_two_values_event_a)(void* user, const char* text, int32_t text_length, int32_t a,
                                                int32_t b);
  void(LUMO_C_CALL* on_entry_list_event)(void* user, const lumo_event_entry* entries, int32_t count, int32_t a);
  void(LUMO_C_CALL* on_text_two_values_event_b)(void* user, const char* text, int32_t text_length, int32_t a,
                                                int32_t b);
  void(LUMO_C_CALL* on_value_text_event_a)(void* user, int32_t a, const char* text, int32_t text_length);
  void(LUMO_C_CALL* on_value_text_event_b)(void* user, int32_t a, const char* text, int32_t text_length);
  void(LUMO_C_CALL* on_signal_event_a)(void* user);
  void(LUMO_C_CALL* on_signal_event_b)(void* user);
  void(LUMO_C_CALL* on_text_four_values_event)(void* user, const char* text, int32_t text_length, int32_t a, int32_t b,
                                               int32_t c, int32_t d);
  void(LUMO_C_CALL* on_three_values_event)(void* user, int32_t a, int32_t b, int32_t c);
  void(LUMO_C_CALL* on_signal_event_c)(void* user);
  void(LUMO_C_CALL* on_signal_event_d)(void* user);
  void(LUMO_C_CALL* on_signal_event_e)(void* user);
  void(LUMO_C_CALL* on_two_values_event)(void* user, int32_t a, int32_t b);
  void(LUMO_C_CALL* on_text_two_values_event_c)(void* user, const char* text, int32_t text_length, int32_t a,
                                                int32_t b);
  void(LUMO_C_CALL* on_text_value_event_a)(void* user, const char* text, int32_t text_length, int32_t a);
  void(LUMO_C_CALL* on_text_value_event_b)(void* user, const char* text, int32_t text_length, int32_t a);
  void(LUMO_C_CALL* on_value_event)(void* user, int32_t a);
  void(LUMO_C_CALL* on_record_event_a)(void* user, const lumo_event_record_a* record);
  void(LUMO_C_CALL* on_record_event_b)(void* user, const lumo_event_record_b* record);
  void(LUMO_C_CALL* on_record_event_c)(void* user, const lumo_event_record_c* record);
  void(LUMO_C_CALL* on_text_record_event_a)(void* user, const lumo_text_event_record_a* record);
  void(LUMO_C_CALL* on_text_record_event_b)(void* user, const lumo_text_event_record_b* record);
  void(LUMO_C_CALL* on_user_value_event_a)(void* user, const char* user_id, int32_t user_id_length, int32_t a);
  void(LUMO_C_CALL* on_user_value_event_b)(void* user, const char* user_id, int32_t user_id_length, int32_t a);
  void(LUMO_C_CALL* on_text_event)(void* user, const char* text, int32_t text_length);
  /* old_state, new_state: 0 idle, 1 not published, 2 publishing, 3 published. */
  void(LUMO_C_CALL* on_screen_share_publish_state_changed)(void* user, int32_t old_state, int32_t new_state,
                                                           const char* channel, int32_t channel_length);

  /* Added in the second version of the table (LUMO_EVENT_TABLE_SIZE_V2); a
   * shorter table has engine-thread delivery. */
  /* How events reach the callbacks: LUMO_DELIVERY_ENGINE_THREADS (0) or
   * LUMO_DELIVERY_QUEUED. */
  int32_t delivery;
  /* LUMO_DELIVERY_QUEUED: the queue's capacity in events, and in bytes of the
   * texts and entry lists it holds; each above 0 (LUMO_QUEUE_EVENTS_DEFAULT,
   * LUMO_QUEUE_BYTES_DEFAULT). Ignored otherwise. */
  int32_t queue_events;
  int32_t queue_bytes;
  /* Windows, LUMO_DELIVERY_QUEUED: a window (HWND) to which notify_message is
   * posted each time the queue stops being empty; NULL: none. Ignored elsewhere. */
  void* notify_window;
  uint32_t notify_message;
  /* Added after the first version. lumo_media_remote only: the broker holding the
   * engine is gone; `status` is LUMO_ERROR_ENGINE_LOST or LUMO_ERROR_PROTOCOL,
   * which every call on the handle returns from now on, or LUMO_ERROR_ENGINE_HUNG
   * when a call's deadline ended it (later calls return LUMO_ERROR_ENGINE_LOST).
   * Once per handle, on a thread of the library's own, after every event from
   * an engine thread that the library received before the loss was delivered;
   * none of those starts afterwards (a call still pending delivers no more of
   * its own events and returns the status). The in-process library
   * never calls it. */
  void(LUMO_C_CALL* on_engine_lost)(void* user, lumo_status status);
} lumo_event_table;
#define LUMO_EVENT_TABLE_SIZE_V1 \
  ((uint32_t)(offsetof(lumo_event_table, on_screen_share_publish_state_changed) + sizeof(void (*)(void))))
#define LUMO_EVENT_TABLE_SIZE_V2 ((uint32_t)(offsetof(lumo_event_table, notify_message) + sizeof(uint32_t)))
#define LUMO_EVENT_TABLE_SIZE_V3 ((uint32_t)(offsetof(lumo_event_table, on_engine_lost) + sizeof(void (*)(void))))

/* Callbacks run on the engine's threads, as the event happens (the default). */
#define LUMO_DELIVERY_ENGINE_THREADS 0
/* Events are queued as copies and delivered by lumo_dispatch_events on the
 * host's thread. */
#define LUMO_DELIVERY_QUEUED 1
#define LUMO_QUEUE_EVENTS_DEFAULT 1024
#define LUMO_QUEUE_BYTES_DEFAULT (1024 * 1024)

/* Registers the host's callbacks; NULL table leaves none (events are dropped).
 * The library copies the table. Safe from any thread, also from inside a callback.
 * In every case, once this returns no callback of the previous table starts, on
 * any thread, even for an event that was already under way.
 *
 * Called from outside the callbacks, it returns only after every callback that
 * was running (or about to start) of every table replaced before it began, or by
 * it, has returned: its own previous table, every table replaced from inside a
 * callback before, and those of other calls, whichever other threads call
 * lumo_set_listener at the same time. Afterwards no callback runs with a user
 * pointer of those tables, and the host may free it. So do not call it while
 * holding a lock that your callbacks take: it would wait for a callback that
 * waits for that lock.
 *
 * Called from inside a callback (of any table) on the calling thread, it cannot
 * wait for itself, so it does not wait at all: it returns while that callback is
 * still running, and callbacks of the previous table already running on other
 * engine threads may be too. Keep the previous user pointer valid until they have
 * returned,
 * for instance until a later lumo_set_listener from outside the callbacks has
 * returned. The new table serves the events that start afterwards. */
LUMO_C_API lumo_status LUMO_C_CALL lumo_set_listener(lumo_media* media, const lumo_event_table* table, void* user);

/* ---- Queued delivery ----
 * With a table whose delivery is LUMO_DELIVERY_QUEUED, the engine's threads only
 * queue a copy of each event (texts, lists, records); the host's thread delivers
 * them, in the order they reached the queue, by calling lumo_dispatch_events.
 * Its callbacks run on that thread, so they may call any lumo_ function,
 * including lumo_set_listener (which then does not wait, as from inside any
 * callback) and lumo_dispatch_events (LUMO_ERROR_NESTED_DISPATCH). Texts, lists
 * and records given to them are valid during the call only, as in engine-thread
 * delivery.
 *
 * The queue holds at most the table's queue_events events and queue_bytes bytes
 * of texts and lists: memory stays at that capacity whatever the engine does,
 * also when the host never dispatches. An event that does not fit is dropped
 * and counted. A lumo_set_listener discards the events queued for the previous
 * table and counts them too; as always, once it returns no callback of the
 * previous table starts. The next lumo_dispatch_events reports both counts.
 *
 * One thread dispatches at a time: a call while another thread is inside
 * lumo_dispatch_events returns LUMO_ERROR_BUSY at once. */

/* What a dispatch did. dropped and discarded count the events lost since the
 * previous lumo_dispatch_events: dropped because the queue was full, discarded
 * by a lumo_set_listener. */
typedef struct lumo_dispatch_counts {
  int32_t delivered;
  uint64_t dropped;
  uint64_t discarded;
} lumo_dispatch_counts;

/* Waits up to timeout_ms (LUMO_WAIT_FOREVER: without limit; 0: not at all) for
 * an event, then delivers up to max_events queued events (at least 1). counts
 * (may be NULL) receives what was done, also with LUMO_ERROR_NOT_QUEUED, which
 * returns at once. The host's thread only: not from inside an engine-thread
 * callback (LUMO_ERROR_ENGINE_THREAD). */
#define LUMO_WAIT_FOREVER (-1)
LUMO_C_API lumo_status LUMO_C_CALL lumo_dispatch_events(lumo_media* media, int32_t max_events, int32_t timeout_ms,
                                                        lumo_dispatch_counts* counts);

/* A waitable handle that is signalled exactly while queued events wait, for the
 * host's event loop. Linux: a file descriptor that polls readable (poll, epoll,
 * glib, QSocketNotifier, asyncio's add_reader); do not read it. Windows: an event
 * HANDLE (WaitForSingleObject, MsgWaitForMultipleObjects); do not set or reset
 * it. Each call gives a new handle, the host's to close (close, CloseHandle);
 * closing it leaves the library and every other handle working. The same queue
 * serves every queued table: a handle stays valid across lumo_set_listener. */
#if defined(_WIN32)
typedef void* lumo_event_handle;
#else
typedef int lumo_event_handle;
#endif
LUMO_C_API lumo_status LUMO_C_CALL lumo_get_event_handle(lumo_media* media, lumo_event_handle* handle);

#ifdef __cplusplus
}
#endif

#endif /* LUMO_MEDIA_C_H */
