// The host commands: preview, channel, remote views, devices, screen sharing and
// the forwarded engine commands, each the manager's operation of the same name.
#include <string>

#include "capi/Calls.h"
#include "capi/Records.h"

using tessaro::lumo::JoinInfo;
using tessaro::lumo::RtcManager;
using tessaro::lumo::ShareRegion;
using tessaro::lumo::capi::ManagerList;
using tessaro::lumo::capi::ManagerText;
using tessaro::lumo::capi::ReadJoinInfo;
using tessaro::lumo::capi::ReadShareRegion;
using tessaro::lumo::capi::StoreResult;
using tessaro::lumo::capi::WithManager;
using tessaro::lumo::capi::WithText;

namespace {

// A share operation (A or B) with the host's region.
lumo_status Share(lumo_media* media, int32_t sourceId, const lumo_share_region* region, int32_t* result,
                  int (RtcManager::*share)(int, const ShareRegion&)) {
  return WithManager(media, [&](RtcManager& manager) {
    ShareRegion read;
    const lumo_status status = ReadShareRegion(region, read);
    return status == LUMO_OK ? StoreResult((manager.*share)(sourceId, read), result) : status;
  });
}

// A device selection by the host's text.
lumo_status Select(lumo_media* media, const char* device, int32_t length, int32_t* result,
                   int (RtcManager::*select)(const std::string&)) {
  return WithText(media, device, length, [&](RtcManager& manager, const std::string& text) {
    return StoreResult((manager.*select)(text), result);
  });
}

// A user's remote view operation with an int answer.
lumo_status ForUser(lumo_media* media, const char* user, int32_t length, int32_t* result,
                    int (RtcManager::*operation)(const std::string&)) {
  return WithText(media, user, length, [&](RtcManager& manager, const std::string& id) {
    return StoreResult((manager.*operation)(id), result);
  });
}

}  // namespace

extern "C" {

// There is no answer to hand back here, so LUMO_OK says only that the handle was not NULL and the
// manager's call returned without an exception.
lumo_status lumo_set_video_profile(lumo_media* media, int32_t profile) {
  return WithManager(media, [&](RtcManager& manager) {
    const int value = profile;
    manager.SetVideoProfile(value);
    return LUMO_OK;
  });
}

lumo_status lumo_start_preview(lumo_media* media, int32_t* result) {
  return WithManager(media, [&](RtcManager& manager) { return StoreResult(manager.StartPreview(), result); });
}

lumo_status lumo_stop_preview(lumo_media* media, int32_t* result) {
  return WithManager(media, [&](RtcManager& manager) { return StoreResult(manager.StopPreview(), result); });
}

// The C record is converted into a JoinInfo first, and the manager sees it only if the whole
// conversion succeeded. With no result parameter, the status reports on the record and on
// exceptions, not on whether the channel was joined.
lumo_status lumo_join_channel(lumo_media* media, const lumo_join_info* info) {
  return WithManager(media, [&](RtcManager& manager) {
    JoinInfo read;
    const lumo_status status = ReadJoinInfo(info, read);
    if (status == LUMO_OK) {
      manager.JoinChannel(read);
    }
    return status;
  });
}

lumo_status lumo_leave_channel(lumo_media* media, int32_t* result) {
  return WithManager(media, [&](RtcManager& manager) { return StoreResult(manager.LeaveChannel(), result); });
}

lumo_status lumo_show_remote_video(lumo_media* media, const char* user_id, int32_t user_id_length, int32_t* result) {
  return ForUser(media, user_id, user_id_length, result, &RtcManager::ShowRemoteVideo);
}

// Unlike its screen counterpart this has no result parameter, so LUMO_OK tells the host only that
// the id was read and the call returned.
lumo_status lumo_hide_remote_video(lumo_media* media, const char* user_id, int32_t user_id_length) {
  return WithText(media, user_id, user_id_length, [](RtcManager& manager, const std::string& id) {
    manager.HideRemoteVideo(id);
    return LUMO_OK;
  });
}

lumo_status lumo_show_remote_screen(lumo_media* media, const char* user_id, int32_t user_id_length, int32_t* result) {
  return ForUser(media, user_id, user_id_length, result, &RtcManager::ShowRemoteScreen);
}

lumo_status lumo_hide_remote_screen(lumo_media* media, const char* user_id, int32_t user_id_length, int32_t* result) {
  return ForUser(media, user_id, user_id_length, result, &RtcManager::HideRemoteScreen);
}

lumo_status lumo_get_recording_devices(lumo_media* media, lumo_list** list) {
  return ManagerList(media, list, [](RtcManager& manager) { return manager.GetRecordingDevices(); });
}

int32_t lumo_get_current_recording_device(lumo_media* media, char* buffer, int32_t capacity) {
  return ManagerText(media, buffer, capacity, &RtcManager::GetCurrentRecordingDevice);
}

lumo_status lumo_set_current_recording_device(lumo_media* media, const char* device, int32_t device_length,
                                              int32_t* result) {
  return Select(media, device, device_length, result, &RtcManager::SetCurrentRecordingDevice);
}

// The level is passed on as given; no range is checked at this layer.
lumo_status lumo_set_recording_level(lumo_media* media, int32_t level) {
  return WithManager(media, [&](RtcManager& manager) {
    manager.SetRecordingLevel(level);
    return LUMO_OK;
  });
}

lumo_status lumo_get_recording_level(lumo_media* media, int32_t* result) {
  return WithManager(media, [&](RtcManager& manager) { return StoreResult(manager.GetRecordingLevel(), result); });
}

lumo_status lumo_get_playout_devices(lumo_media* media, lumo_list** list) {
  return ManagerList(media, list, [](RtcManager& manager) { return manager.GetPlayoutDevices(); });
}

int32_t lumo_get_current_playout_device(lumo_media* media, char* buffer, int32_t capacity) {
  return ManagerText(media, buffer, capacity, &RtcManager::GetCurrentPlayoutDevice);
}

lumo_status lumo_set_current_playout_device(lumo_media* media, const char* device, int32_t device_length,
                                            int32_t* result) {
  return Select(media, device, device_length, result, &RtcManager::SetCurrentPlayoutDevice);
}

lumo_status lumo_set_playout_level(lumo_media* media, int32_t level) {
  return WithManager(media, [&](RtcManager& manager) {
    manager.SetPlayoutLevel(level);
    return LUMO_OK;
  });
}

lumo_status lumo_get_playout_level(lumo_media* media, int32_t* result) {
  return WithManager(media, [&](RtcManager& manager) { return StoreResult(manager.GetPlayoutLevel(), result); });
}

lumo_status lumo_get_camera_devices(lumo_media* media, lumo_list** list) {
  return ManagerList(media, list, [](RtcManager& manager) { return manager.GetCameraDevices(); });
}

int32_t lumo_get_current_camera(lumo_media* media, char* buffer, int32_t capacity) {
  return ManagerText(media, buffer, capacity, &RtcManager::GetCurrentCamera);
}

// The selection counts as made only if the status is LUMO_OK and *result holds the manager's own
// answer; after any other status *result is not a fresh value.
lumo_status lumo_set_current_camera(lumo_media* media, const char* device, int32_t device_length, int32_t* result) {
  return Select(media, device, device_length, result, &RtcManager::SetCurrentCamera);
}

lumo_status lumo_forward_engine_command_a(lumo_media* media, int32_t a, int32_t b, int32_t* result) {
  return WithManager(media,
                     [&](RtcManager& manager) { return StoreResult(manager.ForwardEngineCommandA(a, b), result); });
}

lumo_status lumo_forward_engine_command_b(lumo_media* media, int32_t a, int32_t b, int32_t* result) {
  return WithManager(media,
                     [&](RtcManager& manager) { return StoreResult(manager.ForwardEngineCommandB(a, b), result); });
}

lumo_status lumo_forward_engine_command_c(lumo_media* media, int32_t value, int32_t* result) {
  return WithManager(media,
                     [&](RtcManager& manager) { return StoreResult(manager.ForwardEngineCommandC(value), result); });
}

lumo_status lumo_get_screen_share_sources(lumo_media* media, int32_t source_type, lumo_list** list) {
  return ManagerList(media, list, [&](RtcManager& manager) { return manager.GetScreenShareSources(source_type); });
}

// The handle is checked before the region: if both are NULL, LUMO_ERROR_NULL_ARGUMENT comes from
// the handle and the region is not looked at.
lumo_status lumo_share_screen_source_a(lumo_media* media, int32_t source_id, const lumo_share_region* region,
                                       int32_t* result) {
  return Share(media, source_id, region, result, &RtcManager::ShareScreenSourceA);
}

// Differs from the A variant only in the member pointer, so a change to how regions or answers are
// handled belongs in Share() and reaches both.
lumo_status lumo_share_screen_source_b(lumo_media* media, int32_t source_id, const lumo_share_region* region,
                                       int32_t* result) {
  return Share(media, source_id, region, result, &RtcManager::ShareScreenSourceB);
}

lumo_status lumo_forward_engine_command_d(lumo_media* media, int32_t* result) {
  return WithManager(media, [&](RtcManager& manager) { return StoreResult(manager.ForwardEngineCommandD(), result); });
}

lumo_status lumo_forward_engine_command_e(lumo_media* media, int32_t value, int32_t* result) {
  return WithManager(media,
                     [&](RtcManager& manager) { return StoreResult(manager.ForwardEngineCommandE(value), result); });
}

lumo_status lumo_forward_engine_command_f(lumo_media* media, int32_t a, int32_t b, int32_t c, int32_t* result) {
  return WithManager(media,
                     [&](RtcManager& manager) { return StoreResult(manager.ForwardEngineCommandF(a, b, c), result); });
}

}  // extern "C"
