// The private channel between one client and its broker: a stream of frames
// (a 4-byte little-endian length, then the message) over an inherited socket
// pair (POSIX) or a pair of anonymous pipes (Windows). Nothing else can reach it:
// it has no name and no address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::lumo::remote {

class Channel {
 public:
#if defined(_WIN32)
  using Handle = void*;
  // Reads from `in`, writes to `out`; owns both.
  Channel(Handle in, Handle out) : in_(in), out_(out) {}
#else
  // Owns the connected stream socket `socket`.
  explicit Channel(int socket) : socket_(socket) {}
#endif
  ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  // The broker's `--channel` argument, both halves in one place. The client
  // passes ArgumentFor(the ends it hands on); the broker takes them back with
  // FromArgument, which accepts only that text (plain decimal numbers, nothing
  // around them) naming ends of the right kind, and gives none for any other.
  static constexpr const char* kFlag = "--channel";
#if defined(_WIN32)
  // "<read handle>,<write handle>": the broker reads from `in`, writes to `out`.
  static std::string ArgumentFor(Handle in, Handle out);
#else
  // "<descriptor>": the broker's end of the socket pair, 3 or above.
  static std::string ArgumentFor(int socket);
  // The descriptor this channel owns.
  int Socket() const { return socket_; }
#endif
  static std::unique_ptr<Channel> FromArgument(std::string_view text);

  enum class ReadResult { kFrame, kClosed, kTruncated, kOversized, kFailed };

  // Writes one whole frame; false when the peer is gone. Threads may write at
  // once: their frames never interleave.
  bool Write(const std::vector<std::uint8_t>& frame);
  // The next frame's body (without its length). One reader at a time.
  ReadResult Read(std::vector<std::uint8_t>& body);
  // Ends both directions: the peer reads the end of the stream, and a Read
  // blocked here returns.
  void Shut();

 private:
  // Reads up to `size` bytes, fewer only at the end of the stream or an error;
  // through the read-ahead buffer, so that a burst of small frames costs one
  // system read and not two for each.
  std::size_t ReadUpTo(std::uint8_t* data, std::size_t size);
  // One system read of at most `size` bytes: what came, 0 at the end or an error.
  std::size_t ReadSome(std::uint8_t* data, std::size_t size);

  static constexpr std::size_t kReadAhead = std::size_t{64} * 1024;
  std::vector<std::uint8_t> ahead_;  // read, not yet taken: [ahead_start_, ahead_end_)
  std::size_t ahead_start_ = 0;
  std::size_t ahead_end_ = 0;

#if defined(_WIN32)
  Handle in_;
  Handle out_;
#else
  int socket_;
#endif
  std::mutex writing_;
};

}  // namespace tessaro::lumo::remote
