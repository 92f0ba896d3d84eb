// The stand-in's implementations of the engine classes. Internal to the library;
// every operation appends one trace line (see simengine/SimControl.h).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/OrvoEngine.h"
#include "simengine/SimState.h"

namespace simengine::detail {

// A list's items and count as configured when it was handed out.
struct ListSnapshot {
  ListItems items;
  int count = 0;
};

class DeviceListImpl final : public OrvoRTCSdk::DeviceList, public SimObject {
 public:
  DeviceListImpl(std::string name, ListSnapshot snapshot)
      : SimObject(std::move(name)), snapshot_(std::move(snapshot)) {}

  int GetCount() override;
  OrvoRTCSdk::EngineListItem* GetItemInto(OrvoRTCSdk::EngineListItem* result, int index) override;
  void Release() override;

 private:
  const ListSnapshot snapshot_;
};

class ScreenSourceListImpl final : public OrvoRTCSdk::ScreenSourceList, public SimObject {
 public:
  ScreenSourceListImpl(std::string name, ListSnapshot snapshot)
      : SimObject(std::move(name)), snapshot_(std::move(snapshot)) {}

  unsigned GetCount() override;
  OrvoRTCSdk::EngineListItem* GetItemInto(OrvoRTCSdk::EngineListItem* result, unsigned index) override;
  void Release() override;

 private:
  const ListSnapshot snapshot_;
};

class AudioManagerImpl final : public OrvoRTCSdk::IOrvoEngineAudioDeviceManager, public SimObject {
 public:
  using SimObject::SimObject;

  OrvoRTCSdk::DeviceList* GetRecordingDeviceList() override;
  OrvoRTCSdk::String* GetActiveRecordingDeviceInto(OrvoRTCSdk::String* result) override;
  int SetActiveRecordingDevice(const char* device) override;
  OrvoRTCSdk::DeviceList* GetPlayoutDeviceList() override;
  OrvoRTCSdk::String* GetActivePlayoutDeviceInto(OrvoRTCSdk::String* result) override;
  int SetActivePlayoutDevice(const char* device) override;
  void SetRecordingDeviceLevel(int level) override;
  int GetRecordingDeviceLevel() override;
  void SetPlayoutDeviceLevel(int level) override;
  int GetPlayoutDeviceLevel() override;
  void Release() override;
};

class VideoManagerImpl final : public OrvoRTCSdk::IOrvoEngineVideoDeviceManager, public SimObject {
 public:
  using SimObject::SimObject;

  OrvoRTCSdk::DeviceList* GetCameraDeviceList() override;
  OrvoRTCSdk::String* GetActiveCameraInto(OrvoRTCSdk::String* result) override;
  int SetActiveCamera(const char* device) override;
  void Release() override;
};

class EngineImpl final : public OrvoRTCSdk::OrvoEngine, public SimObject {
 public:
  using SimObject::SimObject;

  // One event delivered to a listener.
  using Event = std::function<void(OrvoRTCSdk::OrvoEngineEventListener&)>;

  // The registered listener; the caller holds the state lock.
  OrvoRTCSdk::OrvoEngineEventListener* ListenerLocked() const { return listener_; }

  int QueryDeviceManager(int kind, void** result) override;
  int SetEngineEventListener(OrvoRTCSdk::OrvoEngineEventListener* listener) override;
  int SetStartupOptionA(int value) override;
  int SetStartupOptionB(int value) override;
  int SetVideoEncoding(const OrvoRTCSdk::EngineEncodingInfo& encoding) override;
  int EnterChannel(const OrvoRTCSdk::EngineJoinInfo& info, const char* channel) override;
  int ExitChannel() override;
  int SetupLocalView(OrvoRTCSdk::EngineViewInfo view, OrvoRTCSdk::OrvoEngineVideoTrack track) override;
  int BeginPreview() override;
  int EndPreview() override;
  int EngineCommandC(int value) override;
  int EngineCommandB(int a, int b) override;
  int SetJoinOptionC(int value) override;
  int SetJoinOptionB(int value) override;
  int SetJoinOptionA(int value) override;
  int EngineCommandA(int a, int b) override;
  int SetupRemoteView(OrvoRTCSdk::EngineViewInfo view, const char* userId,
                      OrvoRTCSdk::OrvoEngineVideoTrack track) override;
  int SetStartupOptionC(int value) override;
  int SubscribeRemoteVideo(const char* userId, OrvoRTCSdk::OrvoEngineVideoTrack track, bool subscribe) override;
  int ShareSourceWithRegionA(int sourceId, const OrvoRTCSdk::EngineShareRegion* region) override;
  int ShareSourceWithRegionB(int sourceId, const OrvoRTCSdk::EngineShareRegion* region) override;
  int EngineCommandD() override;
  OrvoRTCSdk::ScreenSourceList* GetScreenShareSourceList(bool flag) override;
  int EngineCommandE(int value) override;
  int EngineCommandF(int a, int b, int c) override;

 private:
  // Queues `event` on the engine thread, for the listener registered when it is
  // delivered (none: dropped). The caller holds the state lock.
  void DeliverLaterLocked(State& state, Event event);
  // ShareSourceWithRegionA/B: the call's trace, answer and publish events.
  int ShareSource(std::string_view operation, int sourceId, const OrvoRTCSdk::EngineShareRegion* region);

  OrvoRTCSdk::OrvoEngineEventListener* listener_ = nullptr;  // guarded by the state lock
};

// The list's contents as configured now; the caller holds the state lock.
ListSnapshot SnapshotOf(const ListConfig& config);
// Hands out a device list of the kind (or null), recording the getter's call on `owner`.
OrvoRTCSdk::DeviceList* HandOutDeviceList(SimObject& owner, ListKind kind, std::string_view operation);
// The active device text of the kind, recording the getter's call on `owner`.
OrvoRTCSdk::String ActiveDevice(SimObject& owner, ListKind kind, std::string_view operation);

}  // namespace simengine::detail
