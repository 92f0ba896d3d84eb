// CallClient: the call logic of an example host, written against the installed
// LumoMedia package only.
//
// It joins a channel and shows every remote user who arrives in a window of the
// host's own; leaving hides them again. It is the host's listener too, and keeps
// the library's threading contract: events arrive on the engine's threads, so the
// listener operations only queue them, and the host thread handles them in
// HandleEvents(), where calling back into the manager is allowed.
//
// Typical use:
//   auto client = std::make_shared<CallClient>(*manager, windowFor);
//   manager->SetListener(client);
//   client->Join("room-7", "me");
//   client->HandleEventsUntil([&] { return client->Joined(); }, std::chrono::seconds(5));
//   ...
//   client->Leave();
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "events/RtcMediaEventListenerBase.h"
#include "manager/RtcManager.h"

namespace example {

class CallClient final : public tessaro::lumo::RtcMediaEventListenerBase {
 public:
  // Gives the window a remote user's camera video is shown in.
  using WindowFor = std::function<void*(const std::string& userId)>;

  CallClient(tessaro::lumo::RtcManager& manager, WindowFor windowFor);

  // Joins `channel` as `userId`; the engine answers with an event.
  void Join(const std::string& channel, const std::string& userId);
  // Hides every remote user shown, then leaves; the engine's result of the leave.
  int Leave();

  // Handles the events queued so far, on the calling host thread.
  void HandleEvents();
  // Handles events as they arrive until `done()` holds or `timeout` has passed;
  // whether `done()` holds.
  bool HandleEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  bool Joined() const { return joined_; }
  // The remote users shown now, in order of arrival.
  const std::vector<std::string>& ShownUsers() const { return shown_; }

  // Listener operations: run on engine threads, only queue what the host needs.
  void OnJoinChannelResult(int result, const std::string& channel, int elapsed) override;
  void OnUserValueEventA(const std::string& userId, int a) override;
  // RtcMediaEventListenerBase ignores the other events.

 private:
  // Queues a host-thread action for HandleEvents().
  void Queue(std::function<void()> action);
  void ShowUser(const std::string& userId);

  tessaro::lumo::RtcManager& manager_;
  const WindowFor windowFor_;
  bool joined_ = false;             // host thread only
  std::vector<std::string> shown_;  // host thread only

  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::function<void()>> actions_;
};

}  // namespace example
