/* Control functions of the Microsoft-ABI stand-in engine (simengine/msvc/), for
 * hosts' tests of the production chain under wine. Plain C, cdecl, exported by
 * that stand-in's OrvoRTCSdk.dll under these undecorated names; a host finds them
 * with GetProcAddress. The stand-in has fixed contents:
 *   recording devices {"mic-1", "Microphone"}, {"mic-2", "Headset"}, active "mic-1";
 *   playout devices {"spk-1", "Speakers"}, active "spk-1";
 *   cameras {"cam-1", "Camera"}, active "cam-1";
 *   screen sources {"1", "Screen 1"}, {"2", "Window 2"}. */
#ifndef SIMENGINE_MSVC_MSVC_ENGINE_CONTROL_H
#define SIMENGINE_MSVC_MSVC_ENGINE_CONTROL_H

#ifdef __cplusplus
extern "C" {
#endif

/* Copies the trace (lines ending in '\n', NUL-terminated) into `buffer` of
 * `capacity` bytes, cut to fit, and returns its whole length without the NUL. */
typedef int (*OrvoSimTraceFunction)(char* buffer, int capacity);
/* Forgets the trace. */
typedef void (*OrvoSimClearTraceFunction)(void);
/* Delivers the fixed events below to the listener registered on the last engine,
 * from a new engine thread, and returns that thread's id once it has finished:
 *   OnJoinChannelResult(0, <last EnterChannel's channel>, 7)
 *   OnUserValueEventA("remote-user-1", 3)
 *   OnEntryListEvent({"entry-1", flag 1, 10, 11}, {"entry-2", flag 0, 20, 21}; count 2, 5)
 *   OnTextRecordEventA({"record-text", 1, 2, 3, 4, 5, 6})
 *   OnLeaveChannelResult(0, {60, 1000, 2000, 2})
 *   OnUserVideoEnabled("remote-user-1", true)
 *   OnTextValueEventA("text-a", 9)
 * Returns 0 and delivers nothing while no listener is registered. */
typedef unsigned long (*OrvoSimFireEventsFunction)(void);

#ifdef __cplusplus
}
#endif

#endif
