// A gate a test opens once: Wait() returns once it is open, on any thread. For
// tests that decide the order of threads by gates, never by sleeps.
#pragma once

#include <condition_variable>
#include <mutex>

namespace lumo_test {

class Gate {
 public:
  void Open() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

}  // namespace lumo_test
