// The stand-in's one engine thread: runs posted tasks in order, started on demand.
//
// Post() may be called with the stand-in's state lock held; tasks run without any
// lock of this class held, so a task may take the state lock or post again. The
// object lives in the never-destroyed state, so no join ever runs at unload.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace simengine::detail {

class EngineThread {
 public:
  using Task = std::function<void()>;

  // Queues the task, starting the thread if none runs.
  void Post(Task task);
  // Runs (drain) or drops (discard) the queued tasks, then ends and joins the
  // thread; tasks posted meanwhile by running tasks are handled the same way.
  // Called on the engine thread itself, it ends the thread without joining it.
  void Stop(bool drain);

 private:
  struct Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Task> tasks;
    bool stopping = false;
  };

  static void Run(const std::shared_ptr<Queue>& queue);
  // Stops the current thread, if any; answers whether there was one.
  bool StopCurrent(bool drain);

  std::mutex mutex_;  // guards queue_ and thread_
  std::shared_ptr<Queue> queue_;
  std::thread thread_;
};

}  // namespace simengine::detail
