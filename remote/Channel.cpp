#include "remote/Channel.h"

#include <algorithm>
#include <cstring>

#include "remote/Operations.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace tessaro::lumo::remote {

Channel::ReadResult Channel::Read(std::vector<std::uint8_t>& body) {
  std::uint8_t prefix[4];
  const std::size_t got = ReadUpTo(prefix, sizeof prefix);
  if (got == 0) {
    return ReadResult::kClosed;
  }
  if (got < sizeof prefix) {
    return ReadResult::kTruncated;
  }
  const std::uint32_t size = prefix[0] | (prefix[1] << 8) | (prefix[2] << 16) | (std::uint32_t{prefix[3]} << 24);
  if (size > kMaxFrameBytes) {
    return ReadResult::kOversized;
  }
  body.resize(size);
  return ReadUpTo(body.data(), size) == size ? ReadResult::kFrame : ReadResult::kTruncated;
}

std::size_t Channel::ReadUpTo(std::uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    if (ahead_start_ == ahead_end_) {
      // A large body goes straight to its place; small reads fill the buffer.
      if (size - done >= kReadAhead) {
        const std::size_t got = ReadSome(data + done, size - done);
        if (got == 0) {
          break;
        }
        done += got;
        continue;
      }
      ahead_.resize(kReadAhead);
      ahead_start_ = 0;
      ahead_end_ = ReadSome(ahead_.data(), ahead_.size());
      if (ahead_end_ == 0) {
        break;
      }
    }
    const std::size_t taken = std::min(ahead_end_ - ahead_start_, size - done);
    std::memcpy(data + done, ahead_.data() + ahead_start_, taken);
    ahead_start_ += taken;
    done += taken;
  }
  return done;
}

#if defined(_WIN32)

Channel::~Channel() {
  CloseHandle(in_);
  CloseHandle(out_);
}

bool Channel::Write(const std::vector<std::uint8_t>& frame) {
  const std::lock_guard<std::mutex> lock(writing_);
  std::size_t done = 0;
  while (done < frame.size()) {
    DWORD wrote = 0;
    if (!WriteFile(out_, frame.data() + done, static_cast<DWORD>(frame.size() - done), &wrote, nullptr)) {
      return false;
    }
    done += wrote;
  }
  return true;
}

std::size_t Channel::ReadSome(std::uint8_t* data, std::size_t size) {
  DWORD got = 0;
  return ReadFile(in_, data, static_cast<DWORD>(size), &got, nullptr) ? got : 0;
}

void Channel::Shut() {
  // Cancels a ReadFile or WriteFile blocked on any thread of this process (an
  // anonymous pipe has no end of its own to shut). The peer sees the pipes
  // broken once their handles close: the client ends its broker right after,
  // and the broker ends itself.
  CancelIoEx(in_, nullptr);
  CancelIoEx(out_, nullptr);
}

#else

Channel::~Channel() { close(socket_); }

bool Channel::Write(const std::vector<std::uint8_t>& frame) {
  const std::lock_guard<std::mutex> lock(writing_);
  std::size_t done = 0;
  while (done < frame.size()) {
    // MSG_NOSIGNAL: a gone peer is an answer, not a SIGPIPE for the host.
    const ssize_t wrote = send(socket_, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

std::size_t Channel::ReadSome(std::uint8_t* data, std::size_t size) {
  for (;;) {
    const ssize_t got = recv(socket_, data, size, 0);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }
}

void Channel::Shut() { shutdown(socket_, SHUT_RDWR); }

#endif

}  // namespace tessaro::lumo::remote
