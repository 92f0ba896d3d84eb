/* Every host operation through the C interface causes the engine calls the C++
 * interface causes, and answers what the engine answered. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "tests/capi/Fixture.h"

/* Makes a recognisable window handle out of a small number. The trace prints the number back, so
   WINDOW(0x10) is expected as viewHandle=0x10. */
#define WINDOW(value) ((void*)(uintptr_t)(value))

/* One operation: what to prepare, the call, its answer and the engine calls. */
typedef struct command_case {
  const char* name;
  void (*prepare)(lumo_media* media); /* NULL: nothing */
  /* Has to return LUMO_OK in these cases. A wrapper whose operation has no answer sets *result to
     0 itself, because run_command starts it at INT32_MIN. */
  lumo_status (*call)(lumo_media* media, int32_t* result);
  int32_t result;
  /* The longest list, that of InitAfterUninitStartsNewEngineWithFolderOfItsLength, has 11 lines,
     which leaves one element for the terminating NULL. A twelfth line would still compile but
     leave check_lines without an end to stop at. */
  const char* calls[12]; /* NULL-terminated; "x*" matches lines starting with x */
} command_case;

/* ---- Preview ---- */

static void local_window_profile_zero(lumo_media* media) {
  /* Start-up of the preview needs a local window; without one the operation answers -1 and makes
     no engine call, which a separate case in kCommands checks. */
  lumo_set_local_view(media, WINDOW(0x10));
  lumo_set_video_profile(media, 0);
  /* The two results differ so that the expected 42 shows whose answer comes back: the -1 from
     attaching the window neither stops the preview nor reaches the host. */
  simc_set_result("SetupLocalView", -1);
  simc_set_result("BeginPreview", 42);
}
static lumo_status start_preview(lumo_media* media, int32_t* result) { return lumo_start_preview(media, result); }
static void end_preview_answers_eight(lumo_media* media) {
  (void)media;
  simc_set_result("EndPreview", 8);
}
static lumo_status stop_preview(lumo_media* media, int32_t* result) { return lumo_stop_preview(media, result); }

/* ---- Channel ---- */

static lumo_join_info join_info(void) {
  /* Fills a record that mixes explicit lengths, -1 for NUL-terminated texts and a NULL text, so
     that one join covers these ways of passing a text. The literals are static, so the pointers
     stay valid in the returned copy. */
  lumo_join_info info;
  memset(&info, 0, sizeof info);
  /* The size tells the library which version of the record it was given; one below the first
     version's is refused with LUMO_ERROR_RECORD_SIZE. */
  info.size = sizeof info;
  info.text_a.data = "text A and more"; /* only the first six bytes */
  info.text_a.length = 6;
  info.text_b.data = "text B";
  info.text_b.length = -1;
  /* The quotes check the trace's escaping. This text is expected twice in EnterChannel: as textC
     in the record and as the second argument. */
  info.text_c.data = "room \"7\"";
  info.text_c.length = -1;
  info.text_d.data = "text D";
  info.text_d.length = -1;
  info.text_e.data = NULL; /* empty */
  info.text_e.length = 0;
  /* The lowest 64-bit value shows that the number is not narrowed to 32 bits on its way; the trace
     must give -9223372036854775808. */
  info.number = INT64_MIN;
  /* A lone 0xe9 byte is not valid UTF-8, so this shows that the bytes reach the engine without
     being checked or converted. */
  info.list_item.data = "item\xe9";
  info.list_item.length = -1;
  return info;
}
static lumo_status join_channel(lumo_media* media, int32_t* result) {
  /* The record lives on this function's stack, so the pointer handed over is good only until the
     call returns. */
  const lumo_join_info info = join_info();
  *result = 0;
  return lumo_join_channel(media, &info);
}
static void exit_answers_six(lumo_media* media) {
  (void)media;
  /* A failing EndPreview must not keep the channel from being left: both calls are expected, and
     the answer is ExitChannel's 6, not -9. */
  simc_set_result("EndPreview", -9);
  simc_set_result("ExitChannel", 6);
}
static lumo_status leave_channel(lumo_media* media, int32_t* result) { return lumo_leave_channel(media, result); }

/* ---- Remote views ---- */

static void alice_window_and_results(lumo_media* media) {
  lumo_set_remote_view(media, "alice", -1, WINDOW(0x100));
  /* Six bytes with a NUL in the middle. The length has to be given, as -1 would end the id at the
     NUL and store the window under "al". */
  lumo_set_remote_view(media, "al\0ice", 6, WINDOW(0x200));
  /* The results differ so that 13 proves the answer is SetupRemoteView's, and that the failed
     subscription before it did not stop the window from being attached. */
  simc_set_result("SubscribeRemoteVideo", -4);
  simc_set_result("SetupRemoteView", 13);
}
static lumo_status show_alice(lumo_media* media, int32_t* result) {
  return lumo_show_remote_video(media, "alice", -1, result);
}
/* "al\0ice" and "al" are different users, though the engine sees "al" for both. */
static lumo_status show_al_nul_ice(lumo_media* media, int32_t* result) {
  return lumo_show_remote_video(media, "al\0ice", 6, result);
}
static lumo_status show_al(lumo_media* media, int32_t* result) {
  /* No window was set for the two-byte id "al", so the expected handle is 0x0. Were ids cut at
     their NUL, the window 0x200 of "al\0ice" would show up here. */
  return lumo_show_remote_video(media, "al", 2, result);
}
static lumo_status hide_alice(lumo_media* media, int32_t* result) {
  *result = 0;
  /* This operation has no out-parameter, so the -4 planted for SubscribeRemoteVideo cannot be seen
     by the host; the case expects LUMO_OK and 0. */
  return lumo_hide_remote_video(media, "alice", 5);
}
static void screen_window_and_results(lumo_media* media) {
  /* The screen window is set without a user id, and it is the one expected when bob's screen is
     shown. */
  lumo_set_screen_view(media, WINDOW(0x10));
  simc_set_result("SubscribeRemoteVideo", -4);
  simc_set_result("SetupRemoteView", 13);
}
static lumo_status show_screen(lumo_media* media, int32_t* result) {
  return lumo_show_remote_screen(media, "bob", -1, result);
}
static lumo_status hide_screen(lumo_media* media, int32_t* result) {
  /* Unlike hiding a remote video, this passes an answer back: the -4 of the unsubscribe call,
     although SetupRemoteView runs first and answers 13. */
  return lumo_hide_remote_screen(media, "bob", -1, result);
}

/* ---- Devices ---- */

static void device_answers(lumo_media* media) {
  (void)media;
  /* Different values per engine call, so an operation that reached the wrong one would give a
     wrong answer. The negative playout level shows that a level is handed on as it is. */
  simc_set_result("SetActiveRecordingDevice", 5);
  simc_set_result("SetActivePlayoutDevice", 6);
  simc_set_result("SetActiveCamera", 7);
  simc_set_result("GetRecordingDeviceLevel", 42);
  simc_set_result("GetPlayoutDeviceLevel", -8);
}
static lumo_status select_recording(lumo_media* media, int32_t* result) {
  /* All seven bytes are passed, yet the engine is expected to see "id", since its text ends at the
     first NUL. */
  return lumo_set_current_recording_device(media, "id\0tail", 7, result);
}
static lumo_status select_playout(lumo_media* media, int32_t* result) {
  return lumo_set_current_playout_device(media, "id-1", -1, result);
}
static lumo_status select_camera(lumo_media* media, int32_t* result) {
  /* The length 5 cuts the text to "cam-2"; the rest of the literal must not reach the engine. */
  return lumo_set_current_camera(media, "cam-2 and more", 5, result);
}
static lumo_status set_recording_level(lumo_media* media, int32_t* result) {
  *result = 0;
  /* A negative level, and 255 in the playout case, are expected in the trace as given: the library
     does not clamp them to a range. */
  return lumo_set_recording_level(media, -7);
}
static lumo_status set_playout_level(lumo_media* media, int32_t* result) {
  *result = 0;
  return lumo_set_playout_level(media, 255);
}
static lumo_status get_recording_level(lumo_media* media, int32_t* result) {
  return lumo_get_recording_level(media, result);
}
static lumo_status get_playout_level(lumo_media* media, int32_t* result) {
  return lumo_get_playout_level(media, result);
}

/* ---- Screen sharing and forwarded commands ---- */

static void share_answers(lumo_media* media) {
  (void)media;
  simc_set_result("ShareSourceWithRegionA", -12);
  simc_set_result("ShareSourceWithRegionB", 13);
}
/* The flag 7 must arrive as 1. From 16777216 to 33554432 floats are 2 apart, so odd values lie
   halfway and round to the neighbour with the even significand: 16777217 becomes 16777216,
   16777219 becomes 16777220. INT32_MAX becomes 2147483648. */
static const lumo_share_region kRounded = {sizeof(lumo_share_region), 7, 16777217, 16777219, -16777217, INT32_MAX};
static lumo_status share_a(lumo_media* media, int32_t* result) {
  return lumo_share_screen_source_a(media, 5, &kRounded, result);
}
static lumo_status share_b(lumo_media* media, int32_t* result) {
  /* The counterpart to kRounded: flag 0 stays 0, and these small values, negative ones included,
     are exact as floats and must arrive unchanged. */
  const lumo_share_region region = {sizeof region, 0, -5, 0, -1, -720};
  return lumo_share_screen_source_b(media, -6, &region, result);
}
static void command_answers(lumo_media* media) {
  (void)media;
  /* One answer per command, so that crossed wiring between two commands shows in the result as
     well as in the trace. */
  simc_set_result("EngineCommandA", 1);
  simc_set_result("EngineCommandB", 2);
  simc_set_result("EngineCommandC", 3);
  simc_set_result("EngineCommandD", 4);
  simc_set_result("EngineCommandE", 5);
  simc_set_result("EngineCommandF", -6);
}
static lumo_status command_a(lumo_media* media, int32_t* result) {
  return lumo_forward_engine_command_a(media, 7, 9, result);
}
static lumo_status command_b(lumo_media* media, int32_t* result) {
  /* The extreme and negative arguments here and in the next command would expose a narrowing or an
     unsigned conversion on the way to the engine. */
  return lumo_forward_engine_command_b(media, -1, INT32_MAX, result);
}
static lumo_status command_c(lumo_media* media, int32_t* result) {
  return lumo_forward_engine_command_c(media, INT32_MIN, result);
}
static lumo_status command_d(lumo_media* media, int32_t* result) {
  return lumo_forward_engine_command_d(media, result);
}
static lumo_status command_e(lumo_media* media, int32_t* result) {
  return lumo_forward_engine_command_e(media, -123, result);
}
static lumo_status command_f(lumo_media* media, int32_t* result) {
  return lumo_forward_engine_command_f(media, 1, -2, 3, result);
}

/* ---- Start-up and the five further operations ---- */

static lumo_status reinit_verbose(lumo_media* media, int32_t* result) {
  *result = 0;
  /* Needed because lumo_init does nothing while initialised. The expected calls begin with
     SetLogDirPath, so lumo_uninit itself makes no engine call. */
  lumo_uninit(media);
  /* The length 4 keeps "logs" from the longer text, and the last argument 4 is expected as
     SetLogLevel(6); elsewhere 0 gives 3 and 2 gives 4. */
  return lumo_init(media, "logs/and more", 4, 4);
}
static lumo_status init_again(lumo_media* media, int32_t* result) {
  *result = 0;
  /* Different arguments from the first lumo_init, so applying them would show in the trace. The
     call succeeds all the same. */
  return lumo_init(media, "other", -1, 0);
}
static lumo_status set_windows_and_profile(lumo_media* media, int32_t* result) {
  *result = 0;
  /* These setters store their values for later operations; none may touch the engine at once. The
     statuses of the first three are dropped, and the last one stands for the wrapper. */
  lumo_set_local_view(media, WINDOW(0x20));
  lumo_set_screen_view(media, WINDOW(0x30));
  lumo_set_remote_view(media, "carol", -1, WINDOW(0x40));
  return lumo_set_video_profile(media, 3);
}

/* Escaped twice: once by the trace and once for C. The source's \\\" is \" in the trace, and \\xe9
   is the four characters the trace prints for the byte 0xe9. The texts stand in the order of the
   engine's record, which is not that of lumo_join_info. listB holds one empty text although
   join_info sets nothing for it. */
static const char kEnterChannel[] =
    "engine1.EnterChannel({textB=\"text B\" textC=\"room \\\"7\\\"\" textA=\"text A\" textE=\"\" textD=\"text D\" "
    "zeros=yes listA=[\"item\\xe9\"] listACount=1 listB=[\"\"] listBCount=1 number=-9223372036854775808}, "
    "\"room \\\"7\\\"\")";

/* The calls of a row are the complete trace in order, so an additional engine call fails the case
   just as a missing one does. Objects are numbered in the trace: engine1 is the fixture's engine,
   engine2 the one made by a second start-up. A row with {NULL} demands that nothing is called. */
static const command_case kCommands[] = {
    {"StartPreviewAttachesWindowThenEncodesProfileThenBegins",
     local_window_profile_zero,
     start_preview,
     42,
     {"engine1.SetupLocalView({viewHandle=0x10 displayMode=2 enableFlag=1 zeros=yes}, 1)",
      "engine1.SetVideoEncoding({width=480 height=360 frameRate=15 bitRate=512 zeros=yes})", "engine1.BeginPreview()"}},
    {"StartPreviewWithoutLocalWindowCallsNothing", NULL, start_preview, -1, {NULL}},
    {"StopPreviewReturnsEndPreviewResult", end_preview_answers_eight, stop_preview, 8, {"engine1.EndPreview()"}},
    {"JoinSetsLogLevelThenOptionsThenEntersWithTextsOfTheirLengths",
     NULL,
     join_channel,
     0,
     {"OrvoEngine::SetLogLevel(3)", "engine1.SetJoinOptionA(1)", "engine1.SetJoinOptionB(1)",
      "engine1.SetJoinOptionC(0)", kEnterChannel}},
    {"LeaveEndsPreviewThenExitsAndReturnsExitResult",
     exit_answers_six,
     leave_channel,
     6,
     {"engine1.EndPreview()", "engine1.ExitChannel()"}},
    {"ShowRemoteVideoSubscribesThenAttachesTheUsersWindow",
     alice_window_and_results,
     show_alice,
     13,
     {"engine1.SubscribeRemoteVideo(\"alice\", 1, true)",
      "engine1.SetupRemoteView({viewHandle=0x100 displayMode=2 enableFlag=1 zeros=yes}, \"alice\", 1)"}},
    {"UserIdsWithEmbeddedNulAreKeptWhole",
     alice_window_and_results,
     show_al_nul_ice,
     13,
     {"engine1.SubscribeRemoteVideo(\"al\", 1, true)",
      "engine1.SetupRemoteView({viewHandle=0x200 displayMode=2 enableFlag=1 zeros=yes}, \"al\", 1)"}},
    {"UserIdOfGivenLengthIsAnotherUser",
     alice_window_and_results,
     show_al,
     13,
     {"engine1.SubscribeRemoteVideo(\"al\", 1, true)",
      "engine1.SetupRemoteView({viewHandle=0x0 displayMode=2 enableFlag=1 zeros=yes}, \"al\", 1)"}},
    {"HideRemoteVideoDetachesThenUnsubscribes",
     alice_window_and_results,
     hide_alice,
     0,
     {"engine1.SetupRemoteView({viewHandle=0x0 displayMode=0 enableFlag=1 zeros=yes}, \"alice\", 1)",
      "engine1.SubscribeRemoteVideo(\"alice\", 1, false)"}},
    {"ShowRemoteScreenSubscribesThenAttachesScreenWindow",
     screen_window_and_results,
     show_screen,
     13,
     {"engine1.SubscribeRemoteVideo(\"bob\", 2, true)",
      "engine1.SetupRemoteView({viewHandle=0x10 displayMode=2 "
      "enableFlag=1 zeros=yes}, \"bob\", 2)"}},
    {"HideRemoteScreenDetachesThenReturnsUnsubscribeResult",
     screen_window_and_results,
     hide_screen,
     -4,
     {"engine1.SetupRemoteView({viewHandle=0x0 displayMode=0 enableFlag=1 zeros=yes}, \"bob\", 2)",
      "engine1.SubscribeRemoteVideo(\"bob\", 2, false)"}},
    {"SelectRecordingDevicePassesTextUpToFirstNul",
     device_answers,
     select_recording,
     5,
     {"audio1.SetActiveRecordingDevice(\"id\")"}},
    {"SelectPlayoutDevice", device_answers, select_playout, 6, {"audio1.SetActivePlayoutDevice(\"id-1\")"}},
    {"SelectCameraPassesTextOfItsLength", device_answers, select_camera, 7, {"video1.SetActiveCamera(\"cam-2\")"}},
    {"RecordingLevelPassesUnchanged", NULL, set_recording_level, 0, {"audio1.SetRecordingDeviceLevel(-7)"}},
    {"PlayoutLevelPassesUnchanged", NULL, set_playout_level, 0, {"audio1.SetPlayoutDeviceLevel(255)"}},
    {"RecordingLevelIsEngines", device_answers, get_recording_level, 42, {"audio1.GetRecordingDeviceLevel()"}},
    {"PlayoutLevelIsEngines", device_answers, get_playout_level, -8, {"audio1.GetPlayoutDeviceLevel()"}},
    {"ShareASendsFlagByteAndNearestFloats",
     share_answers,
     share_a,
     -12,
     {"engine1.ShareSourceWithRegionA(5, {flag=1 value1=16777216 value2=16777220 value3=-16777216 "
      "value4=2147483648})"}},
    {"ShareBSendsFlagByteAndNearestFloats",
     share_answers,
     share_b,
     13,
     {"engine1.ShareSourceWithRegionB(-6, {flag=0 value1=-5 value2=0 value3=-1 value4=-720})"}},
    {"ForwardA", command_answers, command_a, 1, {"engine1.EngineCommandA(7, 9)"}},
    {"ForwardB", command_answers, command_b, 2, {"engine1.EngineCommandB(-1, 2147483647)"}},
    {"ForwardC", command_answers, command_c, 3, {"engine1.EngineCommandC(-2147483648)"}},
    {"ForwardD", command_answers, command_d, 4, {"engine1.EngineCommandD()"}},
    {"ForwardE", command_answers, command_e, 5, {"engine1.EngineCommandE(-123)"}},
    {"ForwardF", command_answers, command_f, -6, {"engine1.EngineCommandF(1, -2, 3)"}},
    {"InitAfterUninitStartsNewEngineWithFolderOfItsLength",
     NULL,
     reinit_verbose,
     0,
     {"OrvoEngine::SetLogDirPath(\"logs\")", "OrvoEngine::SetLogLevel(6)", "OrvoEngine::Create(*",
      "engine2.SetEngineEventListener(*", "engine2.SetStartupOptionA(1)", "engine2.SetStartupOptionB(0)",
      "engine2.QueryDeviceManager(0) -> audio2", "engine2.QueryDeviceManager(1) -> video2", "audio1.Release()",
      "video1.Release()", "engine2.SetStartupOptionC(0)"}},
    {"InitWhileInitialisedCallsNothing", NULL, init_again, 0, {NULL}},
    {"WindowsAndProfileCallNothing", NULL, set_windows_and_profile, 0, {NULL}},
};

/* Runs one row of kCommands: brings up the engine, prepares, drops what the preparation traced,
   then compares status, answer and calls. */
static void run_command(const void* data) {
  const command_case* command = (const command_case*)data;
  lumo_media* media = fixture_media();
  /* A value that no row expects, so an operation that leaves its out-parameter unwritten fails the
     check below. */
  int32_t result = INT32_MIN;
  fixture_engine();
  if (command->prepare != NULL) {
    command->prepare(media);
    /* The text is thrown away on purpose: it takes the calls made by prepare out of the trace, so
       that the row lists the operation's own calls alone. */
    fixture_calls();
  }
  /* CHECK_INT copies its arguments into locals before comparing, so the operation runs once even
     when the check fails and prints. */
  CHECK_INT(command->call(media, &result), LUMO_OK);
  CHECK_INT(result, command->result);
  /* Calls the function rather than CHECK_LINES, because the expected lines are already an array
     with its NULL and not a list of arguments. */
  check_lines(fixture_calls(), command->calls, __FILE__, __LINE__);
}

/* ---- Fixed answers without an engine ---- */

typedef struct fixed_answer {
  const char* name;
  /* The same wrappers as in kCommands, so both tables exercise identical arguments with and
     without an engine. */
  lumo_status (*call)(lumo_media* media, int32_t* result);
  /* -1 where the operation would pass on an engine's result; 0 for the two levels read and for
     wrappers that set the 0 themselves. */
  int32_t result;
} fixed_answer;

/* Joining is left out because it sets the log level even without an engine, which would break the
   check for an empty trace; it has its own case below. */
static const fixed_answer kWithoutEngine[] = {
    {"StartPreview", start_preview, -1},
    {"StopPreview", stop_preview, -1},
    {"LeaveChannel", leave_channel, -1},
    {"ShowRemoteVideo", show_alice, -1},
    {"HideRemoteVideo", hide_alice, 0},
    {"ShowRemoteScreen", show_screen, -1},
    {"HideRemoteScreen", hide_screen, -1},
    {"SetCurrentRecordingDevice", select_recording, -1},
    {"SetCurrentPlayoutDevice", select_playout, -1},
    {"SetCurrentCamera", select_camera, -1},
    {"SetRecordingLevel", set_recording_level, 0},
    {"SetPlayoutLevel", set_playout_level, 0},
    {"GetRecordingLevel", get_recording_level, 0},
    {"GetPlayoutLevel", get_playout_level, 0},
    {"ShareScreenSourceA", share_a, -1},
    {"ShareScreenSourceB", share_b, -1},
    {"ForwardEngineCommandA", command_a, -1},
    {"ForwardEngineCommandB", command_b, -1},
    {"ForwardEngineCommandC", command_c, -1},
    {"ForwardEngineCommandD", command_d, -1},
    {"ForwardEngineCommandE", command_e, -1},
    {"ForwardEngineCommandF", command_f, -1},
    {"Windows", set_windows_and_profile, 0},
};

/* Goes through all of kWithoutEngine in one case, on one manager, and then checks lists and texts,
   which need more than a status and a number. */
static void without_engine_every_command_answers_fixed_without_call(const void* data) {
  lumo_media* media = fixture_media();
  size_t i;
  lumo_list* list = NULL;
  /* Starts as "x" so that the empty text expected later proves the library wrote the NUL. */
  char text[8] = "x";
  (void)data;
  fixture_no_engine();
  /* The windows and results planted here differ from the fixed answers: an operation that reached
     BeginPreview, a device or a forwarded command would answer 42 or the like, not -1 or 0. */
  local_window_profile_zero(media);
  device_answers(media);
  command_answers(media);
  for (i = 0; i < sizeof kWithoutEngine / sizeof kWithoutEngine[0]; ++i) {
    /* Set anew for each row, so an answer left by the row before cannot pass for this one's. */
    int32_t result = INT32_MIN;
    CHECK_INT(kWithoutEngine[i].call(media, &result), LUMO_OK);
    if (result != kWithoutEngine[i].result) {
      /* Reported by hand so that the message names the operation; CHECK_INT would print just the
         word result for every row. */
      check_failed(__FILE__, __LINE__, "%s answered %d", kWithoutEngine[i].name, (int)result);
    }
  }
  CHECK_NO_CALLS();
  CHECK_INT(lumo_get_camera_devices(media, &list), LUMO_OK);
  /* Without an engine the host still gets a list, with no items, and not NULL. It is freed like a
     filled one before the variable is used again. */
  CHECK(list != NULL && list->count == 0);
  lumo_list_free(list);
  CHECK_INT(lumo_get_screen_share_sources(media, 2, &list), LUMO_OK);
  CHECK(list != NULL && list->count == 0);
  lumo_list_free(list);
  CHECK_INT(lumo_get_current_playout_device(media, text, sizeof text), 0);
  CHECK_TEXT(text, "");
  CHECK_NO_CALLS();
}

/* The log level is set on OrvoEngine itself and not on a numbered engine, which is why a join can
   still make this call. The join then stops and reports LUMO_OK. */
static void without_engine_join_only_sets_log_level(const void* data) {
  int32_t result = 0;
  (void)data;
  fixture_no_engine();
  CHECK_INT(join_channel(fixture_media(), &result), LUMO_OK);
  CHECK_CALLS("OrvoEngine::SetLogLevel(3)");
}

/* ---- Lists and texts out ---- */

typedef struct device_kind {
  const char* name;
  /* Tells the simulator which list or active device to prepare; the getters beside it have to
     belong to the same kind. */
  int32_t kind;
  lumo_status (*get_list)(lumo_media* media, lumo_list** list);
  int32_t (*get_current)(lumo_media* media, char* buffer, int32_t capacity);
  const char* list_getter; /* the getter's trace line without its outcome */
  /* A whole trace line, unlike list_getter, to which the tests append " -> devices1" or " ->
     null". */
  const char* active_getter;
} device_kind;

/* Recording and playout devices are asked from the audio manager, cameras from the video manager.
   The tests below take a row as their data and so run once per kind. */
static const device_kind kDeviceKinds[] = {
    {"Recording", SIMC_RECORDING, lumo_get_recording_devices, lumo_get_current_recording_device,
     "audio1.GetRecordingDeviceList()", "audio1.GetActiveRecordingDevice()"},
    {"Playout", SIMC_PLAYOUT, lumo_get_playout_devices, lumo_get_current_playout_device,
     "audio1.GetPlayoutDeviceList()", "audio1.GetActivePlayoutDevice()"},
    {"Camera", SIMC_CAMERA, lumo_get_camera_devices, lumo_get_current_camera, "video1.GetCameraDeviceList()",
     "video1.GetActiveCamera()"},
};

/* The caller must have checked that the list has an item at this index. The lengths are compared
   with strlen, so this suits expected texts without a NUL inside. */
static void check_item(const lumo_list* list, int32_t index, const char* first, const char* second) {
  const lumo_list_item* item = &list->items[index];
  CHECK_TEXT(item->first, first);
  CHECK_INT(item->first_length, strlen(first));
  CHECK_TEXT(item->second, second);
  CHECK_INT(item->second_length, strlen(second));
}

static void device_list_has_items_in_index_order(const void* data) {
  const device_kind* kind = (const device_kind*)data;
  /* An empty id and an empty name are among the items, since such items must be kept and not
     skipped. The last id ends in a two-byte UTF-8 character, so its length is 6, counted in bytes. */
  const char* const firsts[] = {"id-0", "", "id-2\xc3\xa9"};
  const char* const seconds[] = {"Device 0", "Device \"1\"", ""};
  lumo_list* list = NULL;
  fixture_engine();
  simc_set_list(kind->kind, firsts, seconds, 3);
  CHECK_INT(kind->get_list(fixture_media(), &list), LUMO_OK);
  /* A failed check does not end the case, so it has to return here; check_item would otherwise
     read items that do not exist. */
  if (list == NULL || list->count != 3) {
    check_failed(__FILE__, __LINE__, "no list of three items");
    return;
  }
  check_item(list, 0, "id-0", "Device 0");
  check_item(list, 1, "", "Device \"1\"");
  check_item(list, 2, "id-2\xc3\xa9", "");
  lumo_list_free(list);
  /* The engine's list is asked for its count once, read in index order and released after the last
     item. */
  CHECK_CALLS(check_format("%s -> devices1", kind->list_getter), "devices1.GetCount() -> 3", "devices1.GetItem(0)",
              "devices1.GetItem(1)", "devices1.GetItem(2)", "devices1.Release()");
}

static void null_device_list_gives_empty_list(const void* data) {
  const device_kind* kind = (const device_kind*)data;
  lumo_list* list = NULL;
  fixture_engine();
  /* Makes the engine answer with no list at all, as opposed to a list of zero items. The host must
     not notice the difference, and there is nothing to release. */
  simc_set_null_list(kind->kind, 1);
  CHECK_INT(kind->get_list(fixture_media(), &list), LUMO_OK);
  CHECK(list != NULL && list->count == 0);
  lumo_list_free(list);
  CHECK_CALLS(check_format("%s -> null", kind->list_getter));
}

/* The text and a NUL when it fits; the empty text and the length needed when it
 * does not; nothing written for capacity 0. */
static void current_device_text_fits_or_is_asked_for_again(const void* data) {
  const device_kind* kind = (const device_kind*)data;
  const char* const device = "USB \"Mic\" \xc3\xa9";
  /* 12 bytes, as the last character takes two. The capacity 13 therefore fits the text and its
     NUL, while 12 is one short. */
  const int32_t length = (int32_t)strlen(device);
  char buffer[32];
  fixture_engine();
  simc_set_active_device(kind->kind, device);

  /* Filled with 'x' before the calls, so that a missing NUL or an unwanted write becomes visible. */
  memset(buffer, 'x', sizeof buffer);
  CHECK_INT(kind->get_current(fixture_media(), buffer, length + 1), length);
  CHECK_TEXT(buffer, device);
  memset(buffer, 'x', sizeof buffer);
  /* The answer is the same 12 whether the text fitted or not, and leaves out the NUL. A host sees
     that it was too short by comparing it with its capacity, and needs the answer plus one byte. */
  CHECK_INT(kind->get_current(fixture_media(), buffer, length), length);
  CHECK_TEXT(buffer, "");
  memset(buffer, 'x', sizeof buffer);
  CHECK_INT(kind->get_current(fixture_media(), buffer, 0), length);
  CHECK(buffer[0] == 'x');
  /* With capacity 0 a NULL buffer is allowed, so a host can ask for the length first. */
  CHECK_INT(kind->get_current(fixture_media(), NULL, 0), length);
  /* One line per call: the engine is asked each time, also when the text did not fit, so no answer
     comes from a stored copy. */
  CHECK_CALLS(kind->active_getter, kind->active_getter, kind->active_getter, kind->active_getter);
}

static void screen_sources_fetch_each_item_twice(const void* data) {
  const char* const firsts[] = {"screen-0", "window-1"};
  const char* const seconds[] = {"Screen 0", "Window \"1\""};
  lumo_list* list = NULL;
  (void)data;
  fixture_engine();
  simc_set_list(SIMC_SCREEN_SOURCES, firsts, seconds, 2);
  /* The kind 2 is expected to reach the engine as true; the 3 further down as false. */
  CHECK_INT(lumo_get_screen_share_sources(fixture_media(), 2, &list), LUMO_OK);
  if (list == NULL || list->count != 2) {
    check_failed(__FILE__, __LINE__, "no list of two items");
    return;
  }
  check_item(list, 0, "screen-0", "Screen 0");
  check_item(list, 1, "window-1", "Window \"1\"");
  lumo_list_free(list);
  /* For two items the count is asked three times, once before each item and once more to end the
     loop, and each item is fetched twice. The case pins this exact pattern, so a tidier loop in
     the library would fail it. */
  CHECK_CALLS("engine1.GetScreenShareSourceList(true) -> sources1", "sources1.GetCount() -> 2", "sources1.GetItem(0)",
              "sources1.GetItem(0)", "sources1.GetCount() -> 2", "sources1.GetItem(1)", "sources1.GetItem(1)",
              "sources1.GetCount() -> 2", "sources1.Release()");
  CHECK_INT(lumo_get_screen_share_sources(fixture_media(), 3, &list), LUMO_OK);
  lumo_list_free(list);
  /* A "*" accepts whatever the line says but still needs a line, so the six of them fix the length
     at nine lines, as in the first trace. */
  CHECK_LINES(fixture_calls(), "engine1.GetScreenShareSourceList(false) -> sources2", "sources2.GetCount() -> 2*", "*",
              "*", "*", "*", "*", "*", "sources2.Release()");
}

static void first_init_makes_the_whole_start_up(const void* data) {
  (void)data;
  /* Starts without an engine, so nothing from an earlier start-up is left to release: the Release
     lines of the second start-up in kCommands are absent here. */
  fixture_no_engine();
  CHECK_INT(lumo_init(fixture_media(), "log\xc3\xa9s", -1, 2), LUMO_OK);
  /* Folder and level come before Create, so they are in place when the engine is made. The
     folder's non-ASCII bytes are passed on as they are and printed as escapes. The listener's
     address differs between runs, hence the "*" after 0x. */
  CHECK_CALLS("OrvoEngine::SetLogDirPath(\"log\\xc3\\xa9s\")", "OrvoEngine::SetLogLevel(4)",
              "OrvoEngine::Create(\"{\\\"user_specified_video_capture_mode\\\" : \\\"ds2\\\"}\") -> engine1",
              "engine1.SetEngineEventListener(0x*", "engine1.SetStartupOptionA(1)", "engine1.SetStartupOptionB(0)",
              "engine1.QueryDeviceManager(0) -> audio1", "engine1.QueryDeviceManager(1) -> video1",
              "engine1.SetStartupOptionC(0)");
}

/* The detail begins with `prefix` in process; through the broker it is the
 * broker's, after the status the broker answered. */
static void check_detail(const char* status, const char* prefix) {
#if defined(LUMO_C_BROKERED)
  /* Both texts come from check_format and lie side by side in its arena, so the second call does
     not overwrite the first. The broker's own words are left to the "*". */
  CHECK_LINES(check_format("%s\n", lumo_last_error_detail()),
              check_format("the broker answered %s: %s*", status, prefix));
#else
  (void)status;
  CHECK_LINES(check_format("%s\n", lumo_last_error_detail()), check_format("%s*", prefix));
#endif
}

/* lumo_init says what the start-up met: no engine (the commands keep their fixed
 * answers, a later lumo_init tries again), or a refused log folder (the engine
 * runs). A lumo_init that runs nothing, while initialised, succeeds. */
static void init_reports_no_engine_and_a_refused_log_folder(const void* data) {
  int32_t result = 0;
  (void)data;
  fixture_no_engine();
  /* Makes Create give no engine, so that lumo_init fails after it has already set the log folder
     and level. */
  simc_set_null_create(1);
  CHECK_INT(lumo_init(fixture_media(), "logs", -1, 1), LUMO_ERROR_NO_ENGINE);
  /* The expected text stops at the opening of the library's description, which depends on the
     engine library in use. */
  check_detail("LUMO_ERROR_NO_ENGINE", "lumo_init: OrvoEngine::Create gave no engine (engine library ");
  CHECK_INT(lumo_start_preview(fixture_media(), &result), LUMO_OK);
  CHECK_INT(result, -1);
  /* The switch has to be turned back before the next lumo_init, which is then expected to try
     again and get its engine. */
  simc_set_null_create(0);
  simc_set_result("SetLogDirPath", -3);
  /* An error status that still leaves the manager initialised: the engine exists and runs without
     the folder. */
  CHECK_INT(lumo_init(fixture_media(), "no/such", -1, 1), LUMO_ERROR_LOG_FOLDER);
  check_detail("LUMO_ERROR_LOG_FOLDER",
               "lumo_init: the engine refused the log folder \"no/such\" (SetLogDirPath answered -3) (engine library ");
  /* Succeeds with the same refused folder, because an initialised manager runs no start-up and so
     does not meet the refusal again. */
  CHECK_INT(lumo_init(fixture_media(), "no/such", -1, 1), LUMO_OK);
  fixture_calls();
  /* Proves that the engine is usable after the refusal. The NULL shows that a host may decline the
     answer without getting LUMO_ERROR_NULL_ARGUMENT. */
  CHECK_INT(lumo_forward_engine_command_d(fixture_media(), NULL), LUMO_OK);
  CHECK_CALLS("engine1.EngineCommandD()");
}

/* The library's version, the header's and the project's (LUMO_PROJECT_VERSION,
 * given by the build) are one. */
static void version_matches_header(const void* data) {
  /* Room enough: the longest version that 32 bits can give is "65535.255.255", 13 characters. */
  char project[32];
  const uint32_t version = lumo_version();
  (void)data;
  CHECK_INT(version, LUMO_C_VERSION);
  /* Major, minor and patch are packed into one number: 1.2.3 would be 65536 + 512 + 3 = 66051.
     Minor and patch have one byte each, so a value above 255 would spill into the part above it. */
  CHECK_INT(LUMO_C_VERSION, (LUMO_C_VERSION_MAJOR << 16) | (LUMO_C_VERSION_MINOR << 8) | LUMO_C_VERSION_PATCH);
  /* Takes the number apart again, the reverse of the packing above, to compare it with the build's
     text. */
  snprintf(project, sizeof project, "%u.%u.%u", (unsigned)(version >> 16), (unsigned)((version >> 8) & 255),
           (unsigned)(version & 255));
  CHECK_TEXT(project, LUMO_PROJECT_VERSION);
}

/* Every status has its own text; an unknown code a fixed one. */
static void status_texts_name_each_status(const void* data) {
  /* The texts are compared word for word, so a change of wording in the library needs the same
     change here. A new status has to be added by hand; the test does not notice one that is absent
     from this table. */
  static const struct {
    lumo_status status;
    const char* text;
  } known[] = {
      {LUMO_OK, "LUMO_OK: success"},
      {LUMO_ERROR_NULL_ARGUMENT,
       "LUMO_ERROR_NULL_ARGUMENT: a required pointer is NULL; pass the handle, record, buffer or out-pointer that "
       "lumo_last_error_detail names"},
      {LUMO_ERROR_LENGTH,
       "LUMO_ERROR_LENGTH: a text length below -1 or a buffer capacity below 0; pass -1 for a NUL-terminated text, "
       "else the size in bytes"},
      {LUMO_ERROR_RECORD_SIZE,
       "LUMO_ERROR_RECORD_SIZE: a record's size is below its first version's; set its .size = sizeof the record "
       "(lumo_last_error_detail names it)"},
      {LUMO_ERROR_NO_MEMORY, "LUMO_ERROR_NO_MEMORY: memory ran out inside the library"},
      {LUMO_ERROR_INTERNAL,
       "LUMO_ERROR_INTERNAL: a failure inside the library; lumo_last_error_detail gives its cause"},
      {LUMO_ERROR_INVALID_ARGUMENT,
       "LUMO_ERROR_INVALID_ARGUMENT: a value outside its range; lumo_last_error_detail names the value and its range"},
      {LUMO_ERROR_NOT_QUEUED,
       "LUMO_ERROR_NOT_QUEUED: no listener with queued delivery is registered; register a table with .delivery = "
       "LUMO_DELIVERY_QUEUED"},
      {LUMO_ERROR_NESTED_DISPATCH,
       "LUMO_ERROR_NESTED_DISPATCH: dispatch from inside a callback it delivers; dispatch again once the callback "
       "returned"},
      {LUMO_ERROR_ENGINE_THREAD,
       "LUMO_ERROR_ENGINE_THREAD: dispatch from inside a callback on an engine thread; dispatch from the host's own "
       "thread"},
      {LUMO_ERROR_BUSY, "LUMO_ERROR_BUSY: another thread is dispatching; dispatch from one thread at a time"},
      {LUMO_ERROR_ENGINE_LOST, "LUMO_ERROR_ENGINE_LOST: the broker process holding the engine is gone"},
      {LUMO_ERROR_BROKER_START, "LUMO_ERROR_BROKER_START: the broker process could not be started or did not answer"},
      {LUMO_ERROR_PROTOCOL, "LUMO_ERROR_PROTOCOL: the broker speaks another protocol version or broke the protocol"},
      {LUMO_ERROR_NO_ENGINE,
       "LUMO_ERROR_NO_ENGINE: the engine library could not create an engine; check the engine library that "
       "lumo_last_error_detail names, then call lumo_init again"},
      {LUMO_ERROR_LOG_FOLDER,
       "LUMO_ERROR_LOG_FOLDER: the engine refused the log folder and runs without it; pass a folder that exists and "
       "that the process may write"},
      {LUMO_ERROR_ENGINE_HUNG, "LUMO_ERROR_ENGINE_HUNG: the broker missed the call's deadline and was ended"},
      {LUMO_ERROR_TOO_LARGE, "LUMO_ERROR_TOO_LARGE: a text or list larger than the broker's channel carries"},
  };
  /* A positive code, the two extremes and -18. Should a status ever be given the code -18, this
     entry has to move to an unused one. */
  static const lumo_status unknown[] = {1, -18, INT32_MIN, INT32_MAX};
  size_t i;
  (void)data;
  for (i = 0; i < sizeof known / sizeof known[0]; ++i) {
    CHECK_TEXT(lumo_status_text(known[i].status), known[i].text);
  }
  for (i = 0; i < sizeof unknown / sizeof unknown[0]; ++i) {
    CHECK_TEXT(lumo_status_text(unknown[i]), "unknown lumo_status");
  }
}

static void instance_is_one_manager_and_release_only_uninits(const void* data) {
  lumo_media* media = lumo_create_instance();
  lumo_media* opened = NULL;
  (void)data;
  fixture_engine();
  /* Repeated calls hand out the same manager, so hosts that each create an instance share one
     state. */
  CHECK(media != NULL && media == lumo_create_instance());
  CHECK_INT(lumo_open_instance(&opened), LUMO_OK);
  CHECK(opened == media);
  CHECK_INT(lumo_open_instance(NULL), LUMO_ERROR_NULL_ARGUMENT);
  /* The handle was handed out several times, yet one release is enough: uses are not counted.
     Releasing NULL does nothing. */
  lumo_release_instance(media);
  lumo_release_instance(NULL);
  /* The release itself reaches no engine object; the old device managers are let go during the
     next start-up, as the trace below shows. */
  CHECK_NO_CALLS();
  /* The same handle is used after its release, which is allowed because the manager lives on. That
     the full start-up runs proves the release had uninitialised it: otherwise this call would
     succeed without any engine call. */
  CHECK_INT(lumo_init(media, "logs", -1, 0), LUMO_OK);
  CHECK_LINES(fixture_calls(), "OrvoEngine::SetLogDirPath(\"logs\")", "OrvoEngine::SetLogLevel(3)", "*", "*", "*", "*",
              "*", "*", "audio1.Release()", "video1.Release()", "*");
}

/* For real arrays only; given a pointer it would divide the pointer's size and give a wrong count. */
#define COUNT(array) (sizeof(array) / sizeof((array)[0]))

/* The name of a case of a per-kind test. */
static const char* kind_case_name(const char* test, const device_kind* kind) {
  /* Static because check_case keeps the pointer and check_run reads it long after this function
     has returned. There is one row for each of the three tests per kind, so a fourth such test
     needs the 3 raised here and in main. */
  static char names[3 * COUNT(kDeviceKinds)][96];
  static size_t used;
  /* A name longer than 95 characters would be cut; the longest at present, with "/Recording", has
     48. */
  snprintf(names[used], sizeof names[used], "%s/%s", test, kind->name);
  return names[used++];
}

int main(int argc, char** argv) {
  /* The single cases below number eight, so the 10 leaves two spare places. Nothing checks the
     bound while the table is filled, so it has to grow with the cases. */
  check_case cases[COUNT(kCommands) + 3 * COUNT(kDeviceKinds) + 10];
  size_t count = 0, i;
  for (i = 0; i < COUNT(kCommands); ++i) {
    /* The row's address travels as the case's data and comes back to run_command, which casts it
       to command_case; the function and the type of the row must agree. */
    cases[count++] = (check_case){kCommands[i].name, run_command, &kCommands[i]};
  }
  for (i = 0; i < COUNT(kDeviceKinds); ++i) {
    cases[count++] = (check_case){kind_case_name("DeviceListHasItemsInIndexOrder", &kDeviceKinds[i]),
                                  device_list_has_items_in_index_order, &kDeviceKinds[i]};
    cases[count++] = (check_case){kind_case_name("NullDeviceListGivesEmptyList", &kDeviceKinds[i]),
                                  null_device_list_gives_empty_list, &kDeviceKinds[i]};
    cases[count++] = (check_case){kind_case_name("CurrentDeviceTextFitsOrIsAskedForAgain", &kDeviceKinds[i]),
                                  current_device_text_fits_or_is_asked_for_again, &kDeviceKinds[i]};
  }
  /* These cases take NULL as data because they ignore it; their functions are not made for a
     table. */
  cases[count++] = (check_case){"ScreenSourcesFetchEachItemTwice", screen_sources_fetch_each_item_twice, NULL};
  cases[count++] = (check_case){"FirstInitMakesTheWholeStartUp", first_init_makes_the_whole_start_up, NULL};
  cases[count++] = (check_case){"WithoutEngineEveryCommandAnswersFixedWithoutCall",
                                without_engine_every_command_answers_fixed_without_call, NULL};
  cases[count++] = (check_case){"WithoutEngineJoinOnlySetsLogLevel", without_engine_join_only_sets_log_level, NULL};
  cases[count++] =
      (check_case){"InitReportsNoEngineAndARefusedLogFolder", init_reports_no_engine_and_a_refused_log_folder, NULL};
  cases[count++] = (check_case){"VersionMatchesHeader", version_matches_header, NULL};
  cases[count++] = (check_case){"StatusTextsNameEachStatus", status_texts_name_each_status, NULL};
  cases[count++] =
      (check_case){"InstanceIsOneManagerAndReleaseOnlyUninits", instance_is_one_manager_and_release_only_uninits, NULL};
  /* The table is a local array, which is fine because check_run finishes with it before main
     returns its status. */
  return check_run(cases, count, argc, argv);
}
