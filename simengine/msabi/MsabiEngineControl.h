/* Control functions of the Microsoft-ABI stand-in engine (simengine/msabi/), for
 * hosts' tests of the production chain under wine. Plain C, cdecl, exported by
 * that stand-in's OrvoRTCSdk.dll under these undecorated names; a host finds them
 * with GetProcAddress. The stand-in has fixed contents:
 *   recording devices {"mic-1", "Microphone"}, {"mic-2", "Headset"}, active "mic-1";
 *   playout devices {"spk-1", "Speakers"}, active "spk-1";
 *   cameras {"cam-1", "Camera"}, active "cam-1";
 *   screen sources {"1", "Screen 1"}, {"2", "Window 2"}. */
#ifndef SIMENGINE_MSABI_MSABI_ENGINE_CONTROL_H
#define SIMENGINE_MSABI_MSABI_ENGINE_CONTROL_H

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

/* Destroys the listener registered on the last engine through its virtual
 * destructor, as an engine that owned its listener would: with free_memory
 * non-zero by `delete` (the scalar deleting destructor with flags 1), otherwise
 * by an explicit destructor call (flags 0). Returns 0 and does nothing while no
 * listener is registered, else 1. */
typedef int (*OrvoSimDestroyListenerFunction)(int free_memory);

/* Calls OnLeaveChannelResult on the listener registered on the last engine, on
 * the calling thread, with `result` and, in place of the engine's stats, a record
 * of `words` 32-bit words (1 to 16) numbered 1000, 1001, ...: an engine whose
 * record has another size than the one the caller was built with. Returns 1 when
 * the stack pointer and the registers ebx, esi and edi came back as they went,
 * 0 when not, -1 while no listener is registered or for a count out of range.
 * The g++ stand-in exports it too, as a 32-bit Windows DLL (simengine/CallWithRecord.h). */
typedef int (*OrvoSimLeaveWithRecordFunction)(int result, int words);

/* The three functions a host's engine control needs (capi/host/EngineControl.h).
 * Switches the small-engine behaviour on (non-zero) or off, off at load: while on,
 * each EnterChannel is answered later from an engine thread of the stand-in's own
 * with OnJoinChannelResult(0, <its channel>, 0), then
 * OnUserValueEventA("remote-user-1", 0), to the listener registered on that engine
 * when the thread delivers them. */
typedef void (*OrvoSimSetBehaviourFunction)(int on);
/* Lets the engine thread deliver everything queued, then stops it and waits for
 * its end; the next answered EnterChannel starts a new one. Call it before
 * unloading: nothing stops the thread at unload. */
typedef void (*OrvoSimStopEngineThreadsFunction)(void);
/* The trace since the last take, as OrvoSimTrace gives it. Returns its length;
 * when that is below `capacity`, copies it with a NUL and clears the trace;
 * otherwise writes only an empty text (capacity above 0) and keeps the trace. */
typedef int (*OrvoSimTakeTraceFunction)(char* buffer, int capacity);

#ifdef __cplusplus
}
#endif

#endif
