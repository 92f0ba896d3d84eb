// Recording devices, playout devices and cameras. Each operation is one call on
// the audio or video device manager; without that manager it calls nothing and
// gives its fixed answer (empty vector, empty string, -1, nothing, 0).
#include "commands/ListConversion.h"
#include "manager/RtcManager.h"

namespace tessaro::lumo {

namespace {

using OrvoRTCSdk::DeviceList;
using OrvoRTCSdk::IOrvoEngineAudioDeviceManager;
using OrvoRTCSdk::IOrvoEngineVideoDeviceManager;

// Serves both managers: DeviceManager is deduced from the pointer and from the member function, so
// the two must name the same class.
template <typename DeviceManager>
std::vector<ListEntry> ListDevices(DeviceManager* devices, DeviceList* (DeviceManager::*getList)()) {
  // Tested first, since calling a member function through a null pointer is undefined.
  if (devices == nullptr) {
    return {};
  }
  // TakeDeviceList releases the engine's list once its texts are copied, so the list must not be
  // used or released again here.
  return TakeDeviceList((devices->*getList)());
}

template <typename DeviceManager>
std::string CurrentDevice(DeviceManager* devices, OrvoRTCSdk::String (DeviceManager::*getActive)()) {
  if (devices == nullptr) {
    return {};
  }
  // The returned String is a temporary that lives to the end of this statement, long enough for
  // TextOf to copy its characters into the result.
  return TextOf((devices->*getActive)());
}

// The engine receives the host's text up to its first NUL.
template <typename DeviceManager>
int SelectDevice(DeviceManager* devices, int (DeviceManager::*setActive)(const char*), const std::string& device) {
  if (devices == nullptr) {
    return -1;
  }
  // The engine's own result goes back unchanged. The pointer stays valid for this call because
  // device outlives it.
  return (devices->*setActive)(device.c_str());
}

}  // namespace

std::vector<ListEntry> RtcManager::GetRecordingDevices() {
  return ListDevices(audioDeviceManager.get(), &IOrvoEngineAudioDeviceManager::GetRecordingDeviceList);
}

std::string RtcManager::GetCurrentRecordingDevice() {
  return CurrentDevice(audioDeviceManager.get(), &IOrvoEngineAudioDeviceManager::GetActiveRecordingDevice);
}

// Passes the text on without looking it up in the device list, so accepting or refusing it is left
// to the engine.
int RtcManager::SetCurrentRecordingDevice(const std::string& device) {
  return SelectDevice(audioDeviceManager.get(), &IOrvoEngineAudioDeviceManager::SetActiveRecordingDevice, device);
}

// Has no result, so the host can't tell from this call that a level was dropped for want of a
// manager.
void RtcManager::SetRecordingLevel(int level) {
  if (audioDeviceManager) {
    audioDeviceManager->SetRecordingDeviceLevel(level);
  }
}

// A 0 can be the engine's level or the answer without a manager.
int RtcManager::GetRecordingLevel() { return audioDeviceManager ? audioDeviceManager->GetRecordingDeviceLevel() : 0; }

std::vector<ListEntry> RtcManager::GetPlayoutDevices() {
  return ListDevices(audioDeviceManager.get(), &IOrvoEngineAudioDeviceManager::GetPlayoutDeviceList);
}

std::string RtcManager::GetCurrentPlayoutDevice() {
  return CurrentDevice(audioDeviceManager.get(), &IOrvoEngineAudioDeviceManager::GetActivePlayoutDevice);
}

int RtcManager::SetCurrentPlayoutDevice(const std::string& device) {
  return SelectDevice(audioDeviceManager.get(), &IOrvoEngineAudioDeviceManager::SetActivePlayoutDevice, device);
}

void RtcManager::SetPlayoutLevel(int level) {
  if (audioDeviceManager) {
    audioDeviceManager->SetPlayoutDeviceLevel(level);
  }
}

int RtcManager::GetPlayoutLevel() { return audioDeviceManager ? audioDeviceManager->GetPlayoutDeviceLevel() : 0; }

// Cameras depend on the video manager alone, so they can be listed when the audio manager is
// absent, and the other way round.
std::vector<ListEntry> RtcManager::GetCameraDevices() {
  return ListDevices(videoDeviceManager.get(), &IOrvoEngineVideoDeviceManager::GetCameraDeviceList);
}

std::string RtcManager::GetCurrentCamera() {
  return CurrentDevice(videoDeviceManager.get(), &IOrvoEngineVideoDeviceManager::GetActiveCamera);
}

int RtcManager::SetCurrentCamera(const std::string& device) {
  return SelectDevice(videoDeviceManager.get(), &IOrvoEngineVideoDeviceManager::SetActiveCamera, device);
}

}  // namespace tessaro::lumo
