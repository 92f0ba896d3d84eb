#include "remote/Channel.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <optional>
#include <type_traits>

#include "remote/Operations.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace tessaro::lumo::remote {

namespace {

// All of `text` as a plain decimal number: no sign, no space, nothing after it,
// and none when it does not fit in `Number`.
template <typename Number>
std::optional<Number> WholeNumber(std::string_view text) {
  static_assert(!std::is_signed_v<Number>, "a sign is never part of the argument");
  Number value{};
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

#if defined(_WIN32)

std::string Channel::ArgumentFor(Handle in, Handle out) {
  return std::to_string(reinterpret_cast<std::uintptr_t>(in)) + "," +
         std::to_string(reinterpret_cast<std::uintptr_t>(out));
}

std::unique_ptr<Channel> Channel::FromArgument(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) {
    return nullptr;
  }
  const std::optional<std::uintptr_t> in = WholeNumber<std::uintptr_t>(text.substr(0, comma));
  const std::optional<std::uintptr_t> out = WholeNumber<std::uintptr_t>(text.substr(comma + 1));
  // Both inherited anonymous pipe ends.
  if (!in || !out || GetFileType(reinterpret_cast<Handle>(*in)) != FILE_TYPE_PIPE ||
      GetFileType(reinterpret_cast<Handle>(*out)) != FILE_TYPE_PIPE) {
    return nullptr;
  }
  return std::make_unique<Channel>(reinterpret_cast<Handle>(*in), reinterpret_cast<Handle>(*out));
}

#else

std::string Channel::ArgumentFor(int socket) { return std::to_string(socket); }

std::unique_ptr<Channel> Channel::FromArgument(std::string_view text) {
  // 0 to 2 are the standard streams, never the channel.
  const std::optional<unsigned> socket = WholeNumber<unsigned>(text);
  struct stat status {};
  if (!socket || *socket < 3 || *socket > INT_MAX || fstat(static_cast<int>(*socket), &status) != 0 ||
      !S_ISSOCK(status.st_mode)) {
    return nullptr;
  }
  return std::make_unique<Channel>(static_cast<int>(*socket));
}

#endif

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
