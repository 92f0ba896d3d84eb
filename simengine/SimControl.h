// Control interface of the stand-in engine library, for tests and the demo.
//
// The stand-in implements every engine class of engine/ and records one ordered
// trace of every call made into the engine library, with its arguments decoded
// into text. Tests compare whole call sequences against tables of these lines.
// The media manager's own code never includes this header.
//
// Trace lines name the object, the operation and the decoded arguments:
//   OrvoEngine::SetLogDirPath("logs")
//   OrvoEngine::SetLogLevel(3)
//   OrvoEngine::Create("{...}") -> engine1
//   engine1.SetEngineEventListener(0x5581f0)
//   engine1.QueryDeviceManager(0) -> audio1
//   engine1.SetupLocalView({viewHandle=0x10 displayMode=2 enableFlag=1 zeros=yes}, 1)
//   engine1.EnterChannel({textB="b" textC="c" textA="a" textE="e" textD="d" zeros=yes
//                         listA=["item"] listACount=1 listB=[""] listBCount=1 number=-1}, "c")
//   engine1.ShareSourceWithRegionA(5, {flag=1 value1=10 value2=20 value3=1280 value4=720})
//   engine1.GetScreenShareSourceList(true) -> sources1
//   audio1.GetRecordingDeviceList() -> devices1
//   devices1.GetCount() -> 2
//   devices1.GetItem(0)
//   devices1.Release()
//   audio1.Release()
// Texts are written in double quotes with \\, \" and bytes outside 0x20..0x7e as
// \xHH; a null text is written null. Pointers are written by FormatPointer().
// "zeros=yes" says every word the engine expects to be zero is zero; otherwise
// "zeros=no(...)" lists them. A call on an object after its Release(), or a second
// Release(), adds a line starting with "!! ".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/OrvoEngine.h"
#include "engine/OrvoExport.h"

namespace simengine {

// The lists the stand-in hands out.
enum class ListKind { kRecording, kPlayout, kCamera, kScreenSources };

// Forgets the trace, every configured result, list, text and null answer, and the
// behaviour; engines created earlier stay alive (the engine is never destroyed) but
// are no longer counted.
ORVO_RTC_API void Reset();

// The trace since the last Reset() or TakeTrace(). Both may be called from any
// thread at any time: they copy the trace under its lock, so a call made on
// another thread at that moment is in the copy whole or not at all.
ORVO_RTC_API std::vector<std::string> Trace();
// The trace, cleared afterwards.
ORVO_RTC_API std::vector<std::string> TakeTrace();

// The result of every later call of the named operation (e.g. "BeginPreview",
// "SetActiveCamera", "GetRecordingDeviceLevel", "EngineCommandF"), on any engine
// or device manager. Operations without a configured result answer 0. A name that
// is not an engine operation answering an int (a misspelling, or "GetCount", whose
// answer SetListCount sets) throws std::invalid_argument and changes nothing.
ORVO_RTC_API void SetResult(const std::string& operation, int result);

// The items of the lists handed out from now on; each item is {first, second}.
ORVO_RTC_API void SetList(ListKind kind, std::vector<std::pair<std::string, std::string>> items);
// Makes the list's GetCount() answer `count` instead of the number of items
// (GetItem beyond the items gives empty texts). For screen sources the value is
// taken as unsigned.
ORVO_RTC_API void SetListCount(ListKind kind, int count);
// Makes the list getter of that kind answer null.
ORVO_RTC_API void SetNullList(ListKind kind, bool null);

// The texts of GetActiveRecordingDevice, GetActivePlayoutDevice and GetActiveCamera.
ORVO_RTC_API void SetActiveDevice(ListKind kind, std::string text);

// Makes OrvoEngine::Create answer null.
ORVO_RTC_API void SetNullCreate(bool null);
// Makes QueryDeviceManager(kind) leave its result null (kind 0 audio, 1 video).
ORVO_RTC_API void SetNullDeviceManager(int kind, bool null);

// Engines created since the last Reset(), in order of creation (1-based names engine1...).
ORVO_RTC_API int EngineCount();
ORVO_RTC_API OrvoRTCSdk::OrvoEngine* EngineAt(int index);
// The listener registered on the engine, null if none.
ORVO_RTC_API OrvoRTCSdk::OrvoEngineEventListener* ListenerOf(int index);
// The listener of the last engine created, null if none.
ORVO_RTC_API OrvoRTCSdk::OrvoEngineEventListener* LastListener();

// What the engine library's listener base ran since the last Reset(), in order:
// "OrvoEngineEventListener()" for each construction, "~OrvoEngineEventListener()"
// for each destruction, and the name of each callback whose base implementation
// ran (one the listener does not override). Kept apart from the trace.
ORVO_RTC_API std::vector<std::string> ListenerBaseCalls();

// How a pointer is written in the trace.
ORVO_RTC_API std::string FormatPointer(const void* pointer);
// How a text is written in the trace: quoted and escaped, null as null.
ORVO_RTC_API std::string FormatText(const char* text);

// Small-engine behaviour, off by default and after Reset(): when on, EnterChannel
// answers with OnJoinChannelResult(0, channel, 0) delivered later from an engine
// thread of the stand-in's own. StopEngineThreads() delivers what is still queued,
// then stops and joins that thread (never called from a destructor that runs at
// unload: on Windows that join would hang FreeLibrary under the loader lock).
//
// With behaviour on the stand-in also acts as a small engine; everything it
// delivers comes from that one engine thread, in the order the calls caused it,
// to the listener registered on the engine when the event is delivered:
//   EnterChannel(info, channel)   OnJoinChannelResult(0, channel, 0), then the
//                                 arrival of a remote user:
//                                 OnUserValueEventA(kRemoteUserId, 0)
//   ShareSourceWithRegionA/B(id)  id listed in the screen sources (as decimal
//                                 text in an item's first text): the configured
//                                 result, and, unless already sharing,
//                                 OnScreenSharePublishStateChanged(1, 2, 0, channel)
//                                 then (2, 3, 0, channel); any other id: -1, nothing
//   ExitChannel()                 while sharing: OnScreenSharePublishStateChanged(
//                                 3, 1, 0, channel); the channel is left
//   SetActive...Device / Camera   an id listed as an item's first text becomes the
//                                 active device (configured result); others: -1
//   Set...DeviceLevel             stored; Get...DeviceLevel answers it
// `channel` is the text of the engine's last EnterChannel. SetBehaviour(true)
// replaces every list and active device with the plausible contents below and sets
// both levels to kInitialLevel; SetList() and the other setters change them
// afterwards. SetBehaviour(false) stops the behaviour and keeps the contents.
ORVO_RTC_API void SetBehaviour(bool on);
ORVO_RTC_API void StopEngineThreads();

// Replay: from now on every engine call is answered from a transcript the tap
// wrote (transcript/TranscriptFormat.h), and its events are fired at their recorded places from as
// many threads as recorded; the behaviour and the configured results are set
// aside meanwhile. StartReplay answers why the transcript cannot be replayed
// (its first bad line named), or nothing once the replay runs; the environment
// variable ORVO_SIM_REPLAY naming a transcript file starts one at the first
// engine call, and its report is written at process exit into the file that
// ORVO_SIM_REPLAY_REPORT names, or else onto the error stream. While replaying, StopEngineThreads first waits until
// every event recorded before the next call has been fired. FinishReplay ends the replay and answers its report: one
// difference a line ("line 12: recorded ..., the library called ..."), ending with "replay: <n> differences". Call it
// while no engine call is in flight.
ORVO_RTC_API std::optional<std::string> StartReplay(const std::string& transcript);
ORVO_RTC_API std::vector<std::string> FinishReplay();

// The remote user who arrives after every join while the behaviour is on.
inline constexpr const char* kRemoteUserId = "remote-user-1";
// Both audio levels after SetBehaviour(true).
inline constexpr int kInitialLevel = 100;

// The contents SetBehaviour(true) configures: items {id, name}; the first item of
// each device list is the active device. Screen source ids are decimal texts.
ORVO_RTC_API std::vector<std::pair<std::string, std::string>> PlausibleList(ListKind kind);

}  // namespace simengine
