// The audio and video device managers.
#include <mutex>
#include <new>
#include <string_view>

#include "simengine/SimObjects.h"
#include "transcript/Format.h"
#include "transcript/Replay.h"

namespace simengine::detail {

using transcript::Args;
using transcript::Replayed;

namespace {

// Records the selection; with behaviour on, a listed id becomes the active device
// and any other answers -1.
int SelectDevice(SimObject& owner, ListKind kind, std::string_view operation, const char* device) {
  State& state = TheState();
  // Held to the end, so recording, replay lookup and state change are one step and the trace keeps
  // the order in which selections took effect.
  std::lock_guard lock(state.mutex);
  // Recorded before an answer is chosen, so refused selections are in the trace too.
  owner.RecordLocked(state, operation, Args(device));
  // A replayed answer wins over behaviour and leaves the active device as it was.
  if (const auto replayed = Replayed(owner.name(), operation, Args(device))) {
    return replayed->Int();
  }
  if (state.behaviour) {
    // A null device counts as unlisted and ends here with -1, so the assignment below always has a
    // string to copy.
    if (!state.IsListedLocked(kind, device)) {
      return -1;
    }
    state.List(kind).active = device;
  }
  // With behaviour off this is reached for any id, listed or not, and the active device does not
  // change.
  return state.ResultOf(operation);
}

// Records the level; with behaviour on, stores it in `level`.
void SetLevel(SimObject& owner, int State::*level, std::string_view operation, int value) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  owner.RecordLocked(state, operation, Args(value));
  // The replayed value itself is not used, as there is nothing to return; a match only keeps the
  // stored level untouched.
  if (Replayed(owner.name(), operation, Args(value))) {
    return;
  }
  if (state.behaviour) {
    // The member pointer picks the recording or the playout level. The value is stored as given,
    // so a later query with behaviour on and no replay answers the same number.
    state.*level = value;
  }
}

// Records the query; with behaviour on, answers the stored level.
int GetLevel(SimObject& owner, int State::*level, std::string_view operation) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  owner.RecordLocked(state, operation, "");
  if (const auto replayed = Replayed(owner.name(), operation, "")) {
    return replayed->Int();
  }
  // A level set while behaviour was off was only recorded, so turning behaviour on shows the level
  // stored before it.
  return state.behaviour ? state.*level : state.ResultOf(operation);
}

}  // namespace

OrvoRTCSdk::DeviceList* AudioManagerImpl::GetRecordingDeviceList() {
  return HandOutDeviceList(*this, ListKind::kRecording, "GetRecordingDeviceList");
}

OrvoRTCSdk::String* AudioManagerImpl::GetActiveRecordingDeviceInto(OrvoRTCSdk::String* result) {
  // Builds the string in the storage the caller provides, so that storage must not already hold a
  // live one. The operation name passed on has no "Into".
  return new (result) OrvoRTCSdk::String(ActiveDevice(*this, ListKind::kRecording, "GetActiveRecordingDevice"));
}

int AudioManagerImpl::SetActiveRecordingDevice(const char* device) {
  return SelectDevice(*this, ListKind::kRecording, "SetActiveRecordingDevice", device);
}

OrvoRTCSdk::DeviceList* AudioManagerImpl::GetPlayoutDeviceList() {
  return HandOutDeviceList(*this, ListKind::kPlayout, "GetPlayoutDeviceList");
}

OrvoRTCSdk::String* AudioManagerImpl::GetActivePlayoutDeviceInto(OrvoRTCSdk::String* result) {
  return new (result) OrvoRTCSdk::String(ActiveDevice(*this, ListKind::kPlayout, "GetActivePlayoutDevice"));
}

int AudioManagerImpl::SetActivePlayoutDevice(const char* device) {
  return SelectDevice(*this, ListKind::kPlayout, "SetActivePlayoutDevice", device);
}

void AudioManagerImpl::SetRecordingDeviceLevel(int level) {
  SetLevel(*this, &State::recordingLevel, "SetRecordingDeviceLevel", level);
}

int AudioManagerImpl::GetRecordingDeviceLevel() {
  return GetLevel(*this, &State::recordingLevel, "GetRecordingDeviceLevel");
}

void AudioManagerImpl::SetPlayoutDeviceLevel(int level) {
  SetLevel(*this, &State::playoutLevel, "SetPlayoutDeviceLevel", level);
}

int AudioManagerImpl::GetPlayoutDeviceLevel() { return GetLevel(*this, &State::playoutLevel, "GetPlayoutDeviceLevel"); }

void AudioManagerImpl::Release() { RecordRelease(); }

OrvoRTCSdk::DeviceList* VideoManagerImpl::GetCameraDeviceList() {
  return HandOutDeviceList(*this, ListKind::kCamera, "GetCameraDeviceList");
}

OrvoRTCSdk::String* VideoManagerImpl::GetActiveCameraInto(OrvoRTCSdk::String* result) {
  return new (result) OrvoRTCSdk::String(ActiveDevice(*this, ListKind::kCamera, "GetActiveCamera"));
}

int VideoManagerImpl::SetActiveCamera(const char* device) {
  // Checked against the camera list alone: with the plausible contents and behaviour on,
  // "camera-2" is accepted and "audio-in-1" answers -1.
  return SelectDevice(*this, ListKind::kCamera, "SetActiveCamera", device);
}

void VideoManagerImpl::Release() { RecordRelease(); }

}  // namespace simengine::detail
