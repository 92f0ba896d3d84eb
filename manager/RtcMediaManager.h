// tessaro::lumo::RtcMediaManager: the host-facing media interface, and its records.
//
// A typical session:
//   auto* manager = CreateInstance();             // entry/LumoMedia.h
//   manager->SetListener(listener);               // events arrive on engine threads
//   manager->Init("logs", 2);                     // starts the engine
//   manager->SetLocalView(hwnd); manager->StartPreview();
//   manager->JoinChannel(info);                   // answered by OnJoinChannelResult
//   manager->SetRemoteView(user, hwnd2); manager->ShowRemoteVideo(user);
//   manager->LeaveChannel();
//   ReleaseInstance(manager);                     // clears the initialised flag only
//
// THREADS. Every operation runs on the calling host thread and calls the engine
// synchronously; the library starts no thread and queues nothing. The host must not let its
// own calls overlap on the manager (one host thread at a time); SetListener alone
// is safe at any time, from any thread. Calling the manager from inside a listener
// operation (on an engine thread) counts as such a call.
//
// ANSWERS. Before Init (or without the needed device manager) each operation calls
// nothing and gives a fixed answer: -1 for int results, an empty string or vector,
// 0 for the two level getters, nothing for operations without result. Otherwise an
// int result is the engine's result, unchanged; the library adds no error codes.
//
// OWNERSHIP. Window handles stay the host's: the manager stores them and passes
// them on, never opening, checking or closing them. Texts and lists returned are
// the host's copies.
//
// This interface never changes after release: the host is built against the order
// of its virtual operations. Never move, drop or insert an operation, and never
// overload one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "events/RtcMediaEventListener.h"

namespace tessaro::lumo {

// The two texts the engine reports for a device or a screen-share source, in the
// engine's order (with the stand-in engine: first the id, then the name).
using ListEntry = std::pair<std::string, std::string>;

// The host's channel join record. The texts and the number reach the engine's join
// record unchanged (valid only during the call); their meaning is the engine's.
struct JoinInfo {
  std::string textA;
  std::string textB;
  std::string textC;  // also the channel argument of the engine's join
  std::string textD;
  std::string textE;
  std::int64_t number = 0;
  std::string listItem;  // the one element of the engine's first list
};

// The host's screen-share region; the engine receives the flag byte unchanged and
// the four numbers as the nearest floats, in this order.
struct ShareRegion {
  bool flag = false;
  std::int32_t value1 = 0;
  std::int32_t value2 = 0;
  std::int32_t value3 = 0;
  std::int32_t value4 = 0;
};

class RtcMediaManager {
 public:
  // The host never deletes the manager: it lives until the library is unloaded.
  virtual ~RtcMediaManager() {}

  // ---- Local preview ----

  // Stores the profile for the next StartPreview: 0 gives 480x360 at 15 frames
  // per second, 1 (the initial profile) 1280x720 at 30, any other 640x480 at 15;
  // always 512 for the bit rate. No engine call; a running preview is unchanged.
  virtual void SetVideoProfile(const int& profile) = 0;
  // Attaches the local window (SetLocalView) to the camera, applies the profile
  // and starts the preview: BeginPreview's result. -1 without an engine, and -1
  // without a local window (no engine call then).
  virtual int StartPreview() = 0;
  // Ends the preview, running or not: EndPreview's result; -1 without an engine.
  virtual int StopPreview() = 0;

  // ---- Channel ----

  // Sets the engine's log level to 3 (also without an engine), applies the join
  // settings and enters the channel named by info.textC. Nothing is returned: the
  // engine answers later with OnJoinChannelResult on an engine thread. Without an
  // engine only the log level is set. Each call joins again; nothing is tracked.
  virtual void JoinChannel(const JoinInfo& info) = 0;
  // Ends the preview, then leaves the channel: the leave's result; -1 without an
  // engine. Windows, profile and remote-view table stay as they are.
  virtual int LeaveChannel() = 0;

  // ---- Remote views ----

  // Subscribes to the user's camera track, then attaches the window registered
  // with SetRemoteView for that user (null if none): the attach's result. -1
  // without an engine.
  virtual int ShowRemoteVideo(const std::string& userId) = 0;
  // Detaches the user's camera window, unsubscribes, and forgets the window (a
  // later ShowRemoteVideo attaches none until SetRemoteView is called again).
  // Without an engine: nothing.
  virtual void HideRemoteVideo(const std::string& userId) = 0;
  // Subscribes to the user's screen-share track, then attaches the one screen
  // window (SetScreenView; null if none): the attach's result. -1 without an engine.
  virtual int ShowRemoteScreen(const std::string& userId) = 0;
  // Detaches the screen window from the user's track, then unsubscribes: the
  // unsubscribe's result. The screen window is kept. -1 without an engine.
  virtual int HideRemoteScreen(const std::string& userId) = 0;

  // ---- Listener ----

  // Registers the host's listener; an empty pointer leaves none, and events are
  // dropped. The manager keeps only a weak reference: the host keeps the listener
  // alive. Safe at any time from any thread, before or after Init, also while
  // events are in flight, also from several host threads at once. It never waits
  // for an event. Once it returns, the old listener receives nothing new; an
  // event already under way (it holds its own owning reference) finishes on it,
  // on its engine thread, and that holds whichever other SetListener calls run or
  // return meanwhile: no SetListener, of this thread or another, waits for it.
  // So a listener stays alive while any event holds it; once it is replaced and
  // the host drops its own references, it is destroyed when the last such event
  // returns. An event that races a swap reaches the old listener (while it
  // lives) or the new one, never neither. Events dropped are not replayed.
  // Replacing a QueuedListener (events/QueuedListener.h) also discards what its
  // queue holds and still receives, and waits for its delivery running in a
  // Dispatch on another thread, as its SetTarget does.
  virtual void SetListener(const std::shared_ptr<RtcMediaEventListener>& listener) = 0;

  // ---- Devices ----
  // Lists are in the engine's order, one entry per device; a device is selected
  // by a text handed to the engine up to its first NUL (with the stand-in engine:
  // an entry's first text). Without the device manager: an empty list, an empty
  // text, -1 for a selection, 0 for a level, nothing for setting a level.

  // The recording devices (microphones).
  virtual std::vector<ListEntry> GetRecordingDevices() = 0;
  // The recording device in use, as the engine names it.
  virtual std::string GetCurrentRecordingDevice() = 0;
  // Selects a recording device: the engine's result.
  virtual int SetCurrentRecordingDevice(const std::string& device) = 0;
  // Hands the recording level to the engine unchanged; its unit is the engine's.
  virtual void SetRecordingLevel(int level) = 0;
  // The engine's recording level.
  virtual int GetRecordingLevel() = 0;
  // The playout devices (speakers, headsets).
  virtual std::vector<ListEntry> GetPlayoutDevices() = 0;
  // The playout device in use, as the engine names it.
  virtual std::string GetCurrentPlayoutDevice() = 0;
  // Selects a playout device: the engine's result.
  virtual int SetCurrentPlayoutDevice(const std::string& device) = 0;
  // Hands the playout level to the engine unchanged.
  virtual void SetPlayoutLevel(int level) = 0;
  // The engine's playout level.
  virtual int GetPlayoutLevel() = 0;
  // The cameras.
  virtual std::vector<ListEntry> GetCameraDevices() = 0;
  // The camera in use, as the engine names it.
  virtual std::string GetCurrentCamera() = 0;
  // Selects a camera: the engine's result.
  virtual int SetCurrentCamera(const std::string& device) = 0;

  // ---- Screen sharing and forwarded engine commands ----
  // A forwarded command hands its values to the engine command of the same letter
  // unchanged and returns its result; -1 without an engine.

  virtual int ForwardEngineCommandA(int a, int b) = 0;
  virtual int ForwardEngineCommandB(int a, int b) = 0;
  virtual int ForwardEngineCommandC(int value) = 0;
  // The sources the engine offers for sharing; sourceType 2 asks the engine with
  // its flag set, any other value without. Empty without an engine. The host turns
  // an entry into the sourceId of the share operations itself.
  virtual std::vector<ListEntry> GetScreenShareSources(int sourceType) = 0;
  // Shares the source with the region (numbers as floats): the engine's result;
  // -1 without an engine. A and B reach the engine's two share operations.
  virtual int ShareScreenSourceA(int sourceId, const ShareRegion& region) = 0;
  virtual int ShareScreenSourceB(int sourceId, const ShareRegion& region) = 0;
  virtual int ForwardEngineCommandD() = 0;
  virtual int ForwardEngineCommandE(int value) = 0;
  virtual int ForwardEngineCommandF(int a, int b, int c) = 0;
};

}  // namespace tessaro::lumo
