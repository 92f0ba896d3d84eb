// The queued-delivery C++ fragment of docs/queued-delivery.md ("Events on the
// host's own thread"), compiled as written inside a complete host. tests/package/readme-snippets.sh
// writes the fragment to readme_queued.inc beside a copy of this file, builds it
// with pkg-config lumo_media's flags against an install with its test kit, and
// runs it.
//
// This file supplies what the fragment calls the host's own: manager and
// myListener. After the fragment it starts the engine, joins, sleeps in poll() on the fragment's
// descriptor and dispatches; it passes when the join's answer arrived once, on
// this thread, with 0 for queued-room, and when the installed library held the
// QueuedListener's queue itself (so each event took no owning reference of the
// QueuedListener) until its next SetListener.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "entry/LumoMedia.h"
#include "events/QueuedListener.h"
#include "events/RtcMediaEventListenerBase.h"
#include "simengine/SimControl.h"

namespace {

class JoinListener : public tessaro::lumo::RtcMediaEventListenerBase {
 public:
  void OnJoinChannelResult(int result, const std::string& channel, int /*elapsed*/) override {
    ++calls;
    onHostThread = std::this_thread::get_id() == hostThread;
    this->result = result;
    this->channel = channel;
  }

  std::thread::id hostThread = std::this_thread::get_id();
  int calls = 0;
  bool onHostThread = false;
  int result = -1;
  std::string channel;
};

}  // namespace

int main() {
  simengine::SetBehaviour(true);
  tessaro::lumo::RtcManager* manager = CreateInstance();
  auto myListener = std::make_shared<JoinListener>();
  std::weak_ptr<tessaro::lumo::RtcMediaEventListener> queue;
  {
#include "readme_queued.inc"
    queue = static_cast<const tessaro::lumo::internal::SinkProvider&>(*queued).Sink();
    manager->Init("logs", 2);
    tessaro::lumo::JoinInfo info;
    info.textC = "queued-room";
    manager->JoinChannel(info);
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, 10000) == 1) {
      queued->Dispatch(64, std::chrono::milliseconds(0));
    }
    close(fd);
  }
  simengine::StopEngineThreads();
  const bool heldByManager = !queue.expired();
  manager->SetListener(nullptr);
  const bool freedBySetListener = queue.expired();
  ReleaseInstance(manager);
  const bool passed = heldByManager && freedBySetListener && myListener->calls == 1 && myListener->onHostThread &&
                      myListener->result == 0 && myListener->channel == "queued-room";
  std::printf("readme queued C++ session: %s\n",
              passed ? "passed (the listener ran on the dispatching thread)" : "failed");
  return passed ? 0 : 1;
}
