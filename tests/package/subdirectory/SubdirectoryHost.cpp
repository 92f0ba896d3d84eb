// Joins a channel on the stand-in engine with its small-engine behaviour on and
// checks that the join result reached a listener that overrides only that event.
#include <cstdio>
#include <memory>
#include <string>

#include "entry/LumoMedia.h"
#include "events/RtcMediaEventListenerBase.h"
#include "simengine/SimControl.h"

namespace {

class JoinWatcher : public tessaro::lumo::RtcMediaEventListenerBase {
 public:
  void OnJoinChannelResult(int result, const std::string& channel, int /*elapsed*/) override {
    joined = result == 0 && channel == "room-7";
  }
  bool joined = false;  // written on the engine thread, read after StopEngineThreads()
};

}  // namespace

int main() {
  simengine::Reset();
  simengine::SetBehaviour(true);
  tessaro::lumo::RtcManager* manager = CreateInstance();
  auto watcher = std::make_shared<JoinWatcher>();
  manager->SetListener(watcher);
  manager->Init("logs", 2);
  tessaro::lumo::JoinInfo info;
  info.textC = "room-7";
  manager->JoinChannel(info);
  simengine::StopEngineThreads();
  manager->SetListener(nullptr);
  ReleaseInstance(manager);
  std::printf("subdirectory-host: join result %s\n", watcher->joined ? "received" : "missing");
  return watcher->joined ? 0 : 1;
}
