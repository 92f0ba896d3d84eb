// The audio and video device managers.
#include "simengine/Format.h"
#include "simengine/SimObjects.h"

namespace simengine::detail {

OrvoRTCSdk::DeviceList* AudioManagerImpl::GetRecordingDeviceList() {
  return HandOutDeviceList(*this, ListKind::kRecording, "GetRecordingDeviceList");
}

OrvoRTCSdk::String AudioManagerImpl::GetActiveRecordingDevice() {
  return ActiveDevice(*this, ListKind::kRecording, "GetActiveRecordingDevice");
}

int AudioManagerImpl::SetActiveRecordingDevice(const char* device) {
  return Call("SetActiveRecordingDevice", Args(device));
}

OrvoRTCSdk::DeviceList* AudioManagerImpl::GetPlayoutDeviceList() {
  return HandOutDeviceList(*this, ListKind::kPlayout, "GetPlayoutDeviceList");
}

OrvoRTCSdk::String AudioManagerImpl::GetActivePlayoutDevice() {
  return ActiveDevice(*this, ListKind::kPlayout, "GetActivePlayoutDevice");
}

int AudioManagerImpl::SetActivePlayoutDevice(const char* device) {
  return Call("SetActivePlayoutDevice", Args(device));
}

void AudioManagerImpl::SetRecordingDeviceLevel(int level) { Call("SetRecordingDeviceLevel", Args(level)); }

int AudioManagerImpl::GetRecordingDeviceLevel() { return Call("GetRecordingDeviceLevel", ""); }

void AudioManagerImpl::SetPlayoutDeviceLevel(int level) { Call("SetPlayoutDeviceLevel", Args(level)); }

int AudioManagerImpl::GetPlayoutDeviceLevel() { return Call("GetPlayoutDeviceLevel", ""); }

void AudioManagerImpl::Release() { RecordRelease(); }

OrvoRTCSdk::DeviceList* VideoManagerImpl::GetCameraDeviceList() {
  return HandOutDeviceList(*this, ListKind::kCamera, "GetCameraDeviceList");
}

OrvoRTCSdk::String VideoManagerImpl::GetActiveCamera() {
  return ActiveDevice(*this, ListKind::kCamera, "GetActiveCamera");
}

int VideoManagerImpl::SetActiveCamera(const char* device) { return Call("SetActiveCamera", Args(device)); }

void VideoManagerImpl::Release() { RecordRelease(); }

}  // namespace simengine::detail
