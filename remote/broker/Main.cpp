// lumo_media_broker: holds lumo_media and the engine in a process of its own and
// serves the one client that started it, over the channel it inherited. It
// answers nothing else: it has no name, no address and no listener, and it ends
// when the client goes away or breaks the protocol.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "remote/Channel.h"
#include "remote/Endpoint.h"
#include "remote/Message.h"
#include "remote/broker/Operations.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#endif

namespace {

using tessaro::lumo::remote::Channel;
using tessaro::lumo::remote::DecodeFrame;
using tessaro::lumo::remote::EncodeFrame;
using tessaro::lumo::remote::Endpoint;
using tessaro::lumo::remote::Kind;
using tessaro::lumo::remote::kProtocolVersion;
using tessaro::lumo::remote::Message;

int Refuse() {
  std::fputs(
      "lumo_media_broker serves only the lumo_media_remote client that starts it, over the channel it hands on.\n",
      stderr);
  return 2;
}

#if !defined(_WIN32)
// Closes the descriptors from `first` to `last`; where the kernel lacks
// close_range (before Linux 5.9), each one below the limit of open descriptors.
void CloseDescriptors(unsigned first, unsigned last) {
  if (first > last || close_range(first, last, 0) == 0 || errno != ENOSYS) {
    return;
  }
  rlimit limit{};
  // Without a limit, Linux's own bound on descriptors (fs.nr_open's default).
  const rlim_t bound =
      getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY ? limit.rlim_cur : rlim_t{1} << 20;
  for (rlim_t descriptor = first; descriptor <= last && descriptor < bound; ++descriptor) {
    close(static_cast<int>(descriptor));
  }
}

// Closes every descriptor from 3 up but `keep`, whatever its number: what the
// host left open without close-on-exec stays out of the broker.
void CloseAllBut(int keep) {
  const auto kept = static_cast<unsigned>(keep);
  CloseDescriptors(3, kept - 1);
  CloseDescriptors(kept + 1, UINT_MAX);
}
#endif

// The channel the client handed on, or none when this process was not started so.
std::unique_ptr<Channel> InheritedChannel(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], Channel::kFlag) != 0) {
    return nullptr;
  }
  std::unique_ptr<Channel> channel = Channel::FromArgument(argv[2]);
#if !defined(_WIN32)
  if (channel != nullptr) {
    CloseAllBut(channel->Socket());
  }
#endif
  return channel;
}

// Hello in, Welcome out with this broker's version: true when both agree.
bool Handshake(Channel& channel) {
  std::vector<std::uint8_t> body;
  if (channel.Read(body) != Channel::ReadResult::kFrame) {
    return false;
  }
  const std::optional<Message> hello = DecodeFrame(body.data(), body.size());
  if (!hello || hello->kind != Kind::kHello) {
    return false;
  }
  Message welcome;
  welcome.kind = Kind::kWelcome;
  welcome.version = kProtocolVersion;
  return channel.Write(EncodeFrame(welcome)) && hello->version == kProtocolVersion;
}

// Ends the process at once, from any thread. On Windows std::_Exit is
// ExitProcess, which kills the other threads wherever they are and then runs
// every DLL's detach and static destructors: one that waits for what a killed
// thread held never returns, and the broker, half gone, keeps its console and
// the client's inherited output open. TerminateProcess runs none of them.
[[noreturn]] void EndNow() {
#if defined(_WIN32)
  TerminateProcess(GetCurrentProcess(), 0);
#endif
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
#if !defined(_WIN32)
  signal(SIGPIPE, SIG_IGN);
#endif
  std::unique_ptr<Channel> channel = InheritedChannel(argc, argv);
  if (channel == nullptr) {
    return Refuse();
  }
  if (!Handshake(*channel)) {
    return 1;
  }
  // The end of the channel ends the process at once: the engine's threads may be
  // anywhere, and nobody is left to serve.
  static const std::shared_ptr<Endpoint> endpoint =
      std::make_shared<Endpoint>(std::move(channel), Endpoint::Side::kBroker,
                                 tessaro::lumo::remote::broker::RunOperation, [](std::int32_t) { EndNow(); });
  tessaro::lumo::remote::broker::StreamEventsTo(*endpoint);
  endpoint->Start();
#if defined(_WIN32)
  Sleep(INFINITE);
#else
  for (;;) {
    pause();
  }
#endif
}
