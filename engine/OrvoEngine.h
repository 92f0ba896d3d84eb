// OrvoRTCSdk::OrvoEngine, its device managers and its list objects.
//
// All objects here belong to the engine library. The engine is created by the
// static Create() and never destroyed by its user; device managers and list
// objects are handed back with Release(), never deleted. Their destructors are
// therefore protected.
//
// The order of the virtual operations of each class is the engine library's
// binary interface: never move, drop or insert one, and never overload one.
//
// Operations that return a String or a list item by value are spelt for g++ as
// a virtual slot `XInto(result, ...)` in the operation's place, which constructs
// the value at `result` and returns `result` as the engine's code does, behind an
// inline wrapper `X(...)` of the engine's name and type (engine/OrvoExport.h).
#pragma once

#include <stdint.h>

#include "engine/OrvoEngineEventListener.h"
#include "engine/OrvoExport.h"
#include "engine/OrvoTypes.h"

namespace OrvoRTCSdk {

// Device kinds of OrvoEngine::QueryDeviceManager.
inline constexpr int kAudioDeviceManagerKind = 0;
inline constexpr int kVideoDeviceManagerKind = 1;

// A list of devices, handed out by the device managers' list getters.
class DeviceList {
 public:
  // The number of items.
  virtual int GetCount() = 0;
  // The item at index 0 .. GetCount() - 1, by value; the caller owns it.
#if ORVO_RTC_MSABI
  virtual EngineListItem GetItem(int index) = 0;
#else
  EngineListItem GetItem(int index) {
    return EngineListItem(FilledByEngine{}, [&](EngineListItem* item) { GetItemInto(item, index); });
  }
  virtual EngineListItem* GetItemInto(EngineListItem* result, int index) = 0;
#endif
  // Hands the list back to the engine; the object must not be touched afterwards.
  virtual void Release() = 0;

 protected:
  ~DeviceList() = default;
};

// A list of screen-share sources, handed out by GetScreenShareSourceList.
class ScreenSourceList {
 public:
  // The number of sources.
  virtual unsigned GetCount() = 0;
  // The source at index 0 .. GetCount() - 1, by value; the caller owns it.
#if ORVO_RTC_MSABI
  virtual EngineListItem GetItem(unsigned index) = 0;
#else
  EngineListItem GetItem(unsigned index) {
    return EngineListItem(FilledByEngine{}, [&](EngineListItem* item) { GetItemInto(item, index); });
  }
  virtual EngineListItem* GetItemInto(EngineListItem* result, unsigned index) = 0;
#endif
  // Hands the list back to the engine; the object must not be touched afterwards.
  virtual void Release() = 0;

 protected:
  ~ScreenSourceList() = default;
};

// Recording and playout devices (QueryDeviceManager kind 0).
class IOrvoEngineAudioDeviceManager {
 public:
  // The recording devices; the caller hands the list back. May return null.
  virtual DeviceList* GetRecordingDeviceList() = 0;
  // The recording device in use.
#if ORVO_RTC_MSABI
  virtual String GetActiveRecordingDevice() = 0;
#else
  String GetActiveRecordingDevice() {
    return String(FilledByEngine{}, [this](String* text) { GetActiveRecordingDeviceInto(text); });
  }
  virtual String* GetActiveRecordingDeviceInto(String* result) = 0;
#endif
  // Selects a recording device by its text.
  virtual int SetActiveRecordingDevice(const char* device) = 0;
  // The playout devices; the caller hands the list back. May return null.
  virtual DeviceList* GetPlayoutDeviceList() = 0;
  // The playout device in use.
#if ORVO_RTC_MSABI
  virtual String GetActivePlayoutDevice() = 0;
#else
  String GetActivePlayoutDevice() {
    return String(FilledByEngine{}, [this](String* text) { GetActivePlayoutDeviceInto(text); });
  }
  virtual String* GetActivePlayoutDeviceInto(String* result) = 0;
#endif
  // Selects a playout device by its text.
  virtual int SetActivePlayoutDevice(const char* device) = 0;
  // The recording and playout levels, in the engine's unit.
  virtual void SetRecordingDeviceLevel(int level) = 0;
  virtual int GetRecordingDeviceLevel() = 0;
  virtual void SetPlayoutDeviceLevel(int level) = 0;
  virtual int GetPlayoutDeviceLevel() = 0;
  // Hands the device manager back to the engine.
  virtual void Release() = 0;

 protected:
  ~IOrvoEngineAudioDeviceManager() = default;
};

// Cameras (QueryDeviceManager kind 1).
class IOrvoEngineVideoDeviceManager {
 public:
  // The cameras; the caller hands the list back. May return null.
  virtual DeviceList* GetCameraDeviceList() = 0;
  // The camera in use.
#if ORVO_RTC_MSABI
  virtual String GetActiveCamera() = 0;
#else
  String GetActiveCamera() {
    return String(FilledByEngine{}, [this](String* text) { GetActiveCameraInto(text); });
  }
  virtual String* GetActiveCameraInto(String* result) = 0;
#endif
  // Selects a camera by its text.
  virtual int SetActiveCamera(const char* device) = 0;
  // Hands the device manager back to the engine.
  virtual void Release() = 0;

 protected:
  ~IOrvoEngineVideoDeviceManager() = default;
};

// The engine. EngineCommandE takes one value and EngineCommandF three; all
// forwarded commands return the engine's result.
class OrvoEngine {
 public:
  // Creates an engine from a JSON configuration text; may return null.
  ORVO_RTC_API static OrvoEngine* Create(const char* config);
  // The engine library's log verbosity and folder, for every engine.
  ORVO_RTC_API static void SetLogLevel(OrvoEngineLogLevel level);
  ORVO_RTC_API static int SetLogDirPath(const char* path);

  // kind 0 gives the audio, kind 1 the video device manager in *result (possibly null).
  virtual int QueryDeviceManager(int kind, void** result) = 0;
  // Registers the listener that receives the engine's callbacks; null withdraws it.
  virtual int SetEngineEventListener(OrvoEngineEventListener* listener) = 0;
  // Start-up settings: Init applies A(1) and B(0) after registering its listener,
  // and C(0) after obtaining the device managers.
  virtual int SetStartupOptionA(int value) = 0;
  virtual int SetStartupOptionB(int value) = 0;
  // Resolution and rates of the local video (StartPreview).
  virtual int SetVideoEncoding(const EngineEncodingInfo& encoding) = 0;
  // Enters the channel (JoinChannel); the engine answers later with
  // OnJoinChannelResult. The record, its texts and lists are valid only during
  // the call.
  virtual int EnterChannel(const EngineJoinInfo& info, const char* channel) = 0;
  // Leaves the channel (LeaveChannel).
  virtual int ExitChannel() = 0;
  // Attaches a window to the local camera track (StartPreview).
  virtual int SetupLocalView(EngineViewInfo view, OrvoEngineVideoTrack track) = 0;
  // Starts and ends the local preview.
  virtual int BeginPreview() = 0;
  virtual int EndPreview() = 0;
  // Forwarded commands, reached through ForwardEngineCommandA to F.
  virtual int EngineCommandC(int value) = 0;
  virtual int EngineCommandB(int a, int b) = 0;
  // Join settings: JoinChannel applies A(1), B(1), C(0) before EnterChannel.
  virtual int SetJoinOptionC(int value) = 0;
  virtual int SetJoinOptionB(int value) = 0;
  virtual int SetJoinOptionA(int value) = 0;
  // Forwarded command.
  virtual int EngineCommandA(int a, int b) = 0;
  // Attaches a window to a remote user's track; the cleared record detaches it.
  virtual int SetupRemoteView(EngineViewInfo view, const char* userId, OrvoEngineVideoTrack track) = 0;
  // Start-up setting, see above.
  virtual int SetStartupOptionC(int value) = 0;
  // Starts (true) or stops (false) receiving a remote user's track.
  virtual int SubscribeRemoteVideo(const char* userId, OrvoEngineVideoTrack track, bool subscribe) = 0;
  // Shares a screen-share source with the region (valid only during the call).
  virtual int ShareSourceWithRegionA(int sourceId, const EngineShareRegion* region) = 0;
  virtual int ShareSourceWithRegionB(int sourceId, const EngineShareRegion* region) = 0;
  // Forwarded command.
  virtual int EngineCommandD() = 0;
  // The caller hands the list back with Release(); may return null.
  virtual ScreenSourceList* GetScreenShareSourceList(bool flag) = 0;
  // Forwarded commands.
  virtual int EngineCommandE(int value) = 0;
  virtual int EngineCommandF(int a, int b, int c) = 0;

 protected:
  ~OrvoEngine() = default;
};

}  // namespace OrvoRTCSdk
