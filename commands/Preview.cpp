// Local preview and video profile: the local window and the profile are stored
// when the host sets them and applied by the next StartPreview.
#include "commands/ViewRecords.h"
#include "manager/RtcManager.h"

namespace tessaro::lumo {

namespace {

using OrvoRTCSdk::EngineEncodingInfo;

constexpr int kLowProfile = 0;
constexpr int kHighProfile = 1;

// Profile 0: 480x360 at 15; profile 1: 1280x720 at 30; any other: 640x480 at 15.
// The bit rate is 512 for every profile.
EngineEncodingInfo EncodingForProfile(int profile) {
  EngineEncodingInfo encoding{};
  encoding.width = 640;
  encoding.height = 480;
  encoding.frameRate = 15;
  encoding.bitRate = 512;
  if (profile == kLowProfile) {
    encoding.width = 480;
    encoding.height = 360;
  } else if (profile == kHighProfile) {
    encoding.width = 1280;
    encoding.height = 720;
    encoding.frameRate = 30;
  }
  return encoding;
}

}  // namespace

void RtcManager::SetVideoProfile(const int& profile) { videoProfile = profile; }

void RtcManager::SetLocalView(void* view) { localView = view; }

int RtcManager::StartPreview() {
  if (!engine || localView == nullptr) {
    return -1;
  }
  // Only BeginPreview's result reaches the host; the two settings' results do not stop it.
  engine->SetupLocalView(AttachingViewInfo(localView), OrvoRTCSdk::OrvoEngineVideoTrack::kCamera);
  engine->SetVideoEncoding(EncodingForProfile(videoProfile));
  return engine->BeginPreview();
}

int RtcManager::StopPreview() {
  if (!engine) {
    return -1;
  }
  return engine->EndPreview();
}

}  // namespace tessaro::lumo
