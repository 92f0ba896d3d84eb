// tessaro::lumo::RtcMediaManager: the host-facing media interface, and its records.
//
// A typical session:
//   auto* manager = CreateInstance();             // entry/LumoMedia.h
//   manager->Init("logs", 2);                     // starts the engine
//   manager->SetListener(listener);               // events arrive on engine threads
//   manager->SetLocalView(hwnd); manager->StartPreview();
//   manager->JoinChannel(info); ... manager->LeaveChannel();
//   ReleaseInstance(manager);                     // clears the initialised flag only
//
// Every operation runs on the calling host thread and calls the engine
// synchronously. Before Init (or without the needed device manager) each operation
// calls nothing and gives a fixed answer: -1 for int results, an empty string or
// vector, 0 for the two level getters, nothing for operations without result.
// Otherwise an int result is the engine's result, unchanged. The host must not let
// its own calls overlap on the manager; SetListener alone is safe at any time.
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
// engine's order.
using ListEntry = std::pair<std::string, std::string>;

// The host's channel join record.
struct JoinInfo {
  std::string textA;
  std::string textB;
  std::string textC;  // also the channel argument of the engine's join
  std::string textD;
  std::string textE;
  std::int64_t number = 0;
  std::string listItem;
};

// The host's screen-share region; the engine receives the numbers as floats.
struct ShareRegion {
  bool flag = false;
  std::int32_t value1 = 0;
  std::int32_t value2 = 0;
  std::int32_t value3 = 0;
  std::int32_t value4 = 0;
};

class RtcMediaManager {
 public:
  virtual ~RtcMediaManager() {}

  // Local preview: the profile (0: 480x360@15, 1: 1280x720@30, other: 640x480@15)
  // and the local window take effect at the next StartPreview. StartPreview gives
  // -1 without an engine or without a local window, else BeginPreview's result.
  virtual void SetVideoProfile(const int& profile) = 0;
  virtual int StartPreview() = 0;
  virtual int StopPreview() = 0;

  // Sets the engine log level to 3 (also without an engine), then joins. The
  // engine's answer arrives as OnJoinChannelResult.
  virtual void JoinChannel(const JoinInfo& info) = 0;
  // Ends the preview, then leaves; the leave's result.
  virtual int LeaveChannel() = 0;

  // Remote camera and screen-share views. Show asks for the track, then attaches
  // the window registered with SetRemoteView / SetScreenView (null if none); hide
  // detaches, then stops the track. HideRemoteVideo forgets the user's window.
  virtual int ShowRemoteVideo(const std::string& userId) = 0;
  virtual void HideRemoteVideo(const std::string& userId) = 0;
  virtual int ShowRemoteScreen(const std::string& userId) = 0;
  virtual int HideRemoteScreen(const std::string& userId) = 0;

  // Registers the host's listener (an empty pointer: none). The manager keeps a
  // weak reference. Safe at any time from any thread, also while events are in
  // flight: an event already under way finishes on the old listener.
  virtual void SetListener(const std::shared_ptr<RtcMediaEventListener>& listener) = 0;

  // Recording devices, playout devices and cameras. Lists are in the engine's
  // order; a selected device is named by its text up to the first NUL.
  virtual std::vector<ListEntry> GetRecordingDevices() = 0;
  virtual std::string GetCurrentRecordingDevice() = 0;
  virtual int SetCurrentRecordingDevice(const std::string& device) = 0;
  virtual void SetRecordingLevel(int level) = 0;
  virtual int GetRecordingLevel() = 0;
  virtual std::vector<ListEntry> GetPlayoutDevices() = 0;
  virtual std::string GetCurrentPlayoutDevice() = 0;
  virtual int SetCurrentPlayoutDevice(const std::string& device) = 0;
  virtual void SetPlayoutLevel(int level) = 0;
  virtual int GetPlayoutLevel() = 0;
  virtual std::vector<ListEntry> GetCameraDevices() = 0;
  virtual std::string GetCurrentCamera() = 0;
  virtual int SetCurrentCamera(const std::string& device) = 0;

  // Engine commands passed through unchanged, with the engine's result.
  virtual int ForwardEngineCommandA(int a, int b) = 0;
  virtual int ForwardEngineCommandB(int a, int b) = 0;
  virtual int ForwardEngineCommandC(int value) = 0;
  // Screen-share sources; sourceType 2 asks the engine with its flag set.
  virtual std::vector<ListEntry> GetScreenShareSources(int sourceType) = 0;
  virtual int ShareScreenSourceA(int sourceId, const ShareRegion& region) = 0;
  virtual int ShareScreenSourceB(int sourceId, const ShareRegion& region) = 0;
  virtual int ForwardEngineCommandD() = 0;
  virtual int ForwardEngineCommandE(int value) = 0;
  virtual int ForwardEngineCommandF(int a, int b, int c) = 0;
};

}  // namespace tessaro::lumo
