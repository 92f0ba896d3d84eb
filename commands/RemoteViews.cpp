// Remote camera and screen-share views. Showing asks for the track, then attaches
// the window; hiding detaches the window, then stops the track. The remote-view
// table only grows: hiding a user's video leaves the user's entry holding null.
#include "commands/ViewRecords.h"
#include "manager/RtcManager.h"

namespace tessaro::lumo {

namespace {

using OrvoRTCSdk::OrvoEngineVideoTrack;

constexpr auto kCamera = OrvoEngineVideoTrack::kCamera;
constexpr auto kScreenShare = OrvoEngineVideoTrack::kScreenShare;

}  // namespace

void RtcManager::SetRemoteView(const std::string& userId, void* view) { remoteViews.insert_or_assign(userId, view); }

void RtcManager::SetScreenView(void* view) { screenView = view; }

int RtcManager::ShowRemoteVideo(const std::string& userId) {
  if (!engine) {
    return -1;
  }
  engine->SubscribeRemoteVideo(userId.c_str(), kCamera, true);
  const auto found = remoteViews.find(userId);
  void* const view = found != remoteViews.end() ? found->second : nullptr;
  return engine->SetupRemoteView(AttachingViewInfo(view), userId.c_str(), kCamera);
}

void RtcManager::HideRemoteVideo(const std::string& userId) {
  if (!engine) {
    return;
  }
  engine->SetupRemoteView(ClearedViewInfo(), userId.c_str(), kCamera);
  engine->SubscribeRemoteVideo(userId.c_str(), kCamera, false);
  // A virtual call, so that the manager's SetRemoteView as the host sees it runs.
  SetRemoteView(userId, nullptr);
}

int RtcManager::ShowRemoteScreen(const std::string& userId) {
  if (!engine) {
    return -1;
  }
  engine->SubscribeRemoteVideo(userId.c_str(), kScreenShare, true);
  return engine->SetupRemoteView(AttachingViewInfo(screenView), userId.c_str(), kScreenShare);
}

int RtcManager::HideRemoteScreen(const std::string& userId) {
  if (!engine) {
    return -1;
  }
  // The screen window is kept: the next ShowRemoteScreen attaches it again.
  engine->SetupRemoteView(ClearedViewInfo(), userId.c_str(), kScreenShare);
  return engine->SubscribeRemoteVideo(userId.c_str(), kScreenShare, false);
}

}  // namespace tessaro::lumo
