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
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using tessaro::lumo::remote::Channel;
using tessaro::lumo::remote::DecodeFrame;
using tessaro::lumo::remote::EncodeFrame;
using tessaro::lumo::remote::Endpoint;
using tessaro::lumo::remote::Kind;
using tessaro::lumo::remote::kProtocolVersion;
using tessaro::lumo::remote::Message;

constexpr const char kChannelArgument[] = "--channel";

int Refuse() {
  std::fputs(
      "lumo_media_broker serves only the lumo_media_remote client that starts it, over the channel it hands on.\n",
      stderr);
  return 2;
}

// The channel the client handed on, or none when this process was not started so.
std::unique_ptr<Channel> InheritedChannel(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], kChannelArgument) != 0) {
    return nullptr;
  }
#if defined(_WIN32)
  // "<read handle>,<write handle>", both inherited anonymous pipe ends.
  unsigned long long in = 0, out = 0;
  if (std::sscanf(argv[2], "%llu,%llu", &in, &out) != 2 ||
      GetFileType(reinterpret_cast<HANDLE>(in)) != FILE_TYPE_PIPE ||
      GetFileType(reinterpret_cast<HANDLE>(out)) != FILE_TYPE_PIPE) {
    return nullptr;
  }
  return std::make_unique<Channel>(reinterpret_cast<HANDLE>(in), reinterpret_cast<HANDLE>(out));
#else
  // The inherited socket's descriptor; nothing else inherited stays open.
  char* end = nullptr;
  const long socket = std::strtol(argv[2], &end, 10);
  struct stat status {};
  if (*end != '\0' || socket < 3 || socket > 1024 || fstat(static_cast<int>(socket), &status) != 0 ||
      !S_ISSOCK(status.st_mode)) {
    return nullptr;
  }
  for (int descriptor = 3; descriptor < 1024; ++descriptor) {
    if (descriptor != socket) {
      close(descriptor);
    }
  }
  return std::make_unique<Channel>(static_cast<int>(socket));
#endif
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
