// WakeSignal: a waitable handle that is signalled while an event queue holds
// events, for a host's event loop.
//
// Linux: an eventfd, readable while raised (poll, epoll, glib, QSocketNotifier,
// asyncio's add_reader). Windows: a manual-reset event HANDLE
// (WaitForSingleObject, MsgWaitForMultipleObjects), and optionally a message
// posted to a window each time the signal is raised. The queue raises it when
// it stops being empty and clears it when it becomes empty again, under its
// lock, so the signal follows the queue.
//
// Hosts receive duplicates (Duplicate()): each is the host's own to close, and
// closing it leaves the library's handle, and every other duplicate, working.
#pragma once

#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#endif

namespace tessaro::lumo::internal {

class WakeSignal {
 public:
#if defined(_WIN32)
  using Native = HANDLE;

  WakeSignal() : handle_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    if (handle_ == nullptr) {
      throw std::runtime_error("CreateEventW failed");
    }
  }
  ~WakeSignal() { CloseHandle(handle_); }

  void Raise() noexcept {
    SetEvent(handle_);
    if (window_ != nullptr) {
      PostMessageW(window_, message_, 0, 0);
    }
  }
  void Clear() noexcept { ResetEvent(handle_); }
  // A new handle to the same event, or nullptr when the system refused one.
  Native Duplicate() const noexcept {
    HANDLE copy = nullptr;
    const HANDLE process = GetCurrentProcess();
    return DuplicateHandle(process, handle_, process, &copy, SYNCHRONIZE, FALSE, 0) ? copy : nullptr;
  }
  // From now on each Raise() also posts `message` to `window` (nullptr: none).
  void PostTo(HWND window, UINT message) noexcept {
    window_ = window;
    message_ = message;
  }

 private:
  HANDLE handle_;
  HWND window_ = nullptr;
  UINT message_ = 0;
#else
  using Native = int;

  WakeSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0) {
      throw std::runtime_error("eventfd failed");
    }
  }
  ~WakeSignal() { close(fd_); }

  void Raise() noexcept {
    const std::uint64_t one = 1;
    // Fails only when the counter is already huge: it stays readable then.
    [[maybe_unused]] const ssize_t written = write(fd_, &one, sizeof(one));
  }
  void Clear() noexcept {
    std::uint64_t count = 0;
    // EAGAIN when it was not raised: nothing to clear.
    [[maybe_unused]] const ssize_t read_bytes = read(fd_, &count, sizeof(count));
  }
  // A new descriptor of the same eventfd (close-on-exec), or -1 when the system
  // refused one.
  Native Duplicate() const noexcept { return fcntl(fd_, F_DUPFD_CLOEXEC, 0); }

 private:
  int fd_;
#endif

 public:
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;
};

}  // namespace tessaro::lumo::internal
