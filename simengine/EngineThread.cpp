/*
 * Runs posted tasks one at a time on a thread paired with its own queue. Post creates the pair
 * when there is none; stopping takes both out under mutex_, so a later Post starts a fresh pair
 * instead of feeding a queue that is ending. Draining needs no separate path, because Run returns
 * only once its queue is empty.
 */
#include "simengine/EngineThread.h"

#include <utility>

namespace simengine::detail {

void EngineThread::Post(Task task) {
  std::lock_guard lock(mutex_);
  if (!queue_) {
    queue_ = std::make_shared<Queue>();
    // std::thread stores its own copy of the shared pointer, so the queue outlives this object's
    // hold on it.
    thread_ = std::thread(&EngineThread::Run, queue_);
  }
  {
    std::lock_guard queueLock(queue_->mutex);
    queue_->tasks.push_back(std::move(task));
  }
  queue_->wake.notify_one();
}

void EngineThread::Stop(bool drain) {
  // Repeats because a task that ran during the stop may have posted again and so started a new
  // thread.
  while (StopCurrent(drain)) {
  }
}

bool EngineThread::StopCurrent(bool drain) {
  std::shared_ptr<Queue> queue;
  std::thread thread;
  {
    std::lock_guard lock(mutex_);
    queue = std::move(queue_);
    thread = std::move(thread_);
  }
  if (!queue) {
    return false;
  }
  {
    std::lock_guard queueLock(queue->mutex);
    if (!drain) {
      queue->tasks.clear();
    }
    queue->stopping = true;
  }
  queue->wake.notify_one();
  // A thread cannot join itself, so it is detached and ends after its current task and whatever is
  // left in its queue.
  if (thread.get_id() == std::this_thread::get_id()) {
    thread.detach();
    return false;
  }
  thread.join();
  return true;
}

void EngineThread::Run(const std::shared_ptr<Queue>& queue) {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(queue->mutex);
      queue->wake.wait(lock, [&] { return queue->stopping || !queue->tasks.empty(); });
      // Waking with no tasks can only mean that stopping is set.
      if (queue->tasks.empty()) {
        return;
      }
      task = std::move(queue->tasks.front());
      queue->tasks.pop_front();
    }
    task();
  }
}

}  // namespace simengine::detail
