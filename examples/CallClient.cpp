/*
 * Carries engine events from the threads they arrive on to the host thread as closures in a
 * mutex-guarded queue. The listener operations only append to it; HandleEvents() and
 * HandleEventsUntil() drain it, and the closures then update the joined flag and the shown users,
 * which therefore need no lock. Join() and Leave() call the manager directly.
 */
#include "CallClient.h"

#include <algorithm>
#include <utility>

namespace example {

CallClient::CallClient(tessaro::lumo::RtcManager& manager, WindowFor windowFor)
    : manager_(manager), windowFor_(std::move(windowFor)) {}

void CallClient::Join(const std::string& channel, const std::string& userId) {
  tessaro::lumo::JoinInfo info;
  info.textC = channel;  // the channel, also handed to the engine's join on its own
  info.textD = userId;
  manager_.JoinChannel(info);
}

int CallClient::Leave() {
  for (const std::string& userId : shown_) {
    manager_.HideRemoteVideo(userId);
  }
  shown_.clear();
  joined_ = false;
  return manager_.LeaveChannel();
}

void CallClient::HandleEvents() {
  std::deque<std::function<void()>> actions;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapping the queue out lets the actions run unlocked, so an event arriving meanwhile can be
    // queued and waits for the next call.
    actions.swap(actions_);
  }
  for (const auto& action : actions) {
    action();
  }
}

bool CallClient::HandleEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  HandleEvents();
  while (!done()) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // The predicate is tested before the deadline counts, so false means that the time is up and
      // the queue is empty.
      if (!queued_.wait_until(lock, deadline, [this] { return !actions_.empty(); })) {
        return false;
      }
    }
    HandleEvents();
  }
  return true;
}

void CallClient::OnJoinChannelResult(int result, const std::string& /*channel*/, int /*elapsed*/) {
  Queue([this, result] { joined_ = result == 0; });
}

// This host takes OnUserValueEventA as a remote user's arrival.
void CallClient::OnUserValueEventA(const std::string& userId, int /*a*/) {
  Queue([this, userId] { ShowUser(userId); });
}

void CallClient::Queue(std::function<void()> action) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    actions_.push_back(std::move(action));
  }
  queued_.notify_all();
}

void CallClient::ShowUser(const std::string& userId) {
  // A repeated arrival changes nothing until Leave() empties the list.
  if (std::find(shown_.begin(), shown_.end(), userId) != shown_.end()) {
    return;
  }
  manager_.SetRemoteView(userId, windowFor_(userId));
  manager_.ShowRemoteVideo(userId);
  shown_.push_back(userId);
}

}  // namespace example
