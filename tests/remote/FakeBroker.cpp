// A broker that breaks the protocol in one way, for the client's bad-input tests:
// copied beside a copy of lumo_media_remote as lumo_media_broker, it does what
// the file fake_broker_mode beside it names (see ClientBadInputTest.cpp).
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "capi/lumo_media_c.h"
#include "remote/Channel.h"
#include "remote/Message.h"

using tessaro::lumo::remote::Channel;
using tessaro::lumo::remote::EncodeFrame;
using tessaro::lumo::remote::Kind;
using tessaro::lumo::remote::kProtocolVersion;
using tessaro::lumo::remote::Message;

namespace {

void Welcome(Channel& channel, std::uint32_t version) {
  std::vector<std::uint8_t> hello;
  channel.Read(hello);
  Message welcome;
  welcome.kind = Kind::kWelcome;
  welcome.version = version;
  channel.Write(EncodeFrame(welcome));
}

void WriteBytes(Channel& channel, const std::vector<std::uint8_t>& bytes) { channel.Write(bytes); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "--channel") != 0) {
    return 2;
  }
  Channel channel(std::atoi(argv[2]));
  std::string how;
  std::ifstream(std::filesystem::read_symlink("/proc/self/exe").parent_path() / "fake_broker_mode") >> how;
  std::vector<std::uint8_t> call;
  if (how == "other-version") {
    Welcome(channel, kProtocolVersion + 1);
  } else if (how == "truncated-welcome") {
    channel.Read(call);
    WriteBytes(channel, {0x20, 0x00});
  } else if (how == "oversized-welcome") {
    channel.Read(call);
    WriteBytes(channel, {0xFF, 0xFF, 0xFF, 0x7F});
  } else if (how == "malformed-answer") {
    Welcome(channel, kProtocolVersion);
    channel.Read(call);
    WriteBytes(channel, {8, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8});
  } else if (how == "oversized-answer") {
    Welcome(channel, kProtocolVersion);
    channel.Read(call);
    WriteBytes(channel, {0x01, 0x00, 0x00, 0x10});
  } else if (how == "truncated-answer") {
    Welcome(channel, kProtocolVersion);
    channel.Read(call);
    WriteBytes(channel, {0x40, 0x00, 0x00, 0x00, 1, 2, 3});
  } else if (how == "refuses-create") {
    // Answers the manager's creation with a failure, then serves nothing more
    // until the channel ends.
    Welcome(channel, kProtocolVersion);
    channel.Read(call);
    const auto create = tessaro::lumo::remote::DecodeFrame(call.data(), call.size());
    Message refused = tessaro::lumo::remote::FailedAnswer(create ? create->code : 1, LUMO_ERROR_NO_MEMORY);
    refused.conversation = create ? create->conversation : 0;
    refused.detail = "the fake broker refuses to create a manager";
    channel.Write(EncodeFrame(refused));
    while (channel.Read(call) == Channel::ReadResult::kFrame) {
    }
  } else if (how == "exit-after-welcome") {
    Welcome(channel, kProtocolVersion);
  } else if (how == "exit-3") {
    channel.Read(call);
    return 3;
  } else if (how == "child-keeps-channel") {
    // A child that inherits the channel and outlives this process by far; this
    // one takes the Hello and never answers.
    if (fork() == 0) {
      // Not the test's output, which its runner reads until every writer is gone.
      for (int output = 0; output <= 2; ++output) {
        close(output);
      }
      std::this_thread::sleep_for(std::chrono::seconds(120));
      _exit(0);
    }
    while (channel.Read(call) == Channel::ReadResult::kFrame) {
    }
  } else if (how == "silent") {
    // Takes the Hello and never answers: waits until the channel ends (the client
    // ends this process, or exits).
    while (channel.Read(call) == Channel::ReadResult::kFrame) {
    }
  }
  channel.Shut();
  return 0;
}
