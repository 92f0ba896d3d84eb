// example-queued-host: a C++ host that takes its events on its own thread. A
// QueuedListener in front of the host's listener queues each event on the
// engine's thread; the host's poll() loop wakes on the queue's descriptor and
// dispatches, so the listener runs on the loop's thread and calls the manager
// from inside (here: it shows the remote user's view).
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "entry/LumoMedia.h"
#include "events/QueuedListener.h"
#include "events/RtcMediaEventListenerBase.h"
#include "manager/RtcManager.h"
#include "simengine/SimControl.h"

namespace {

class LoopListener : public tessaro::lumo::RtcMediaEventListenerBase {
 public:
  explicit LoopListener(tessaro::lumo::RtcManager& manager) : manager_(manager) {}

  void OnJoinChannelResult(int result, const std::string& channel, int /*elapsed*/) override {
    std::cout << "event -> OnJoinChannelResult(" << result << ", \"" << channel << "\") on " << Thread() << '\n';
    ok = ok && result == 0;
    ++events;
  }
  void OnUserValueEventA(const std::string& userId, int /*a*/) override {
    std::cout << "event -> OnUserValueEventA(\"" << userId << "\") on " << Thread() << '\n';
    // On the loop's thread: the manager may be called right here.
    manager_.SetRemoteView(userId, reinterpret_cast<void*>(std::uintptr_t{0x2000}));
    const int shown = manager_.ShowRemoteVideo(userId);
    std::cout << "host  -> ShowRemoteVideo(\"" << userId << "\") from the listener: " << shown << '\n';
    ok = ok && shown == 0;
    ++events;
  }

  int events = 0;
  bool ok = true;

 private:
  std::string Thread() {
    const bool onLoop = std::this_thread::get_id() == loop_;
    ok = ok && onLoop;
    return onLoop ? "the loop's thread" : "ANOTHER THREAD";
  }

  tessaro::lumo::RtcManager& manager_;
  const std::thread::id loop_ = std::this_thread::get_id();
};

}  // namespace

int main() {
  simengine::SetBehaviour(true);  // the stand-in answers like a small engine
  tessaro::lumo::RtcManager* manager = CreateInstance();
  auto listener = std::make_shared<LoopListener>(*manager);
  auto queued = std::make_shared<tessaro::lumo::QueuedListener>(listener);
  manager->SetListener(queued);
  manager->Init("example-logs", 1);

  tessaro::lumo::JoinInfo join;
  join.textC = "queued-room";
  manager->JoinChannel(join);
  std::cout << "host  -> JoinChannel(\"queued-room\"): the answer comes from an engine thread, queued\n";

  const int fd = queued->WaitHandle();
  while (listener->events < 2 && listener->ok) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, -1) != 1) {
      break;
    }
    const auto result = queued->Dispatch(16, std::chrono::milliseconds(0));
    std::cout << "loop  -> woken: " << result.delivered << " delivered, " << result.dropped << " dropped, "
              << result.discarded << " discarded\n";
  }
  close(fd);
  simengine::StopEngineThreads();
  manager->SetListener(nullptr);
  ReleaseInstance(manager);
  std::cout << (listener->ok ? "PASSED" : "FAILED") << ": " << listener->events << " events on the loop's thread\n";
  return listener->ok && listener->events == 2 ? 0 : 1;
}
