// The broker as a process: it ends with its client, it ends the channel on any
// message against the protocol, and it serves nobody but the client that
// started it. The broker tested is the one beside the loaded lumo_media_remote.
#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>

#include "capi/lumo_media_c.h"
#include "remote/Channel.h"
#include "remote/Message.h"
#include "remote/testkit/SimControlRemote.h"
#include "tests/remote/ProcessEntries.h"

extern char** environ;

namespace {

using lumo_test::Entries;
using tessaro::lumo::remote::Channel;
using tessaro::lumo::remote::EncodeFrame;
using tessaro::lumo::remote::Kind;
using tessaro::lumo::remote::kProtocolVersion;
using tessaro::lumo::remote::Message;
using tessaro::lumo::remote::Operation;

std::string BesideRemoteLibrary(const std::string& name) {
  Dl_info info{};
  EXPECT_NE(dladdr(reinterpret_cast<void*>(&lumo_open_instance), &info), 0);
  return std::filesystem::path(info.dli_fname).parent_path() / name;
}

// A broker started as the client starts it, with this test holding the other end.
struct StartedBroker {
  pid_t id = 0;
  int socket = -1;
};

StartedBroker Start(std::vector<std::string> arguments, bool withChannel = true) {
  StartedBroker broker;
  int ends[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (withChannel) {
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
  }
  const std::string path = BesideRemoteLibrary("lumo_media_broker");
  arguments.insert(arguments.begin(), path);
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  EXPECT_EQ(posix_spawn(&broker.id, path.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  if (withChannel) {
    close(ends[1]);
    broker.socket = ends[0];
  }
  return broker;
}

// The broker's exit status once it has ended.
int Ended(pid_t id) {
  int status = 0;
  while (waitpid(id, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

Message Hello(std::uint32_t version) {
  Message hello;
  hello.kind = Kind::kHello;
  hello.version = version;
  return hello;
}

Message Call(Operation operation, std::vector<std::int64_t> ints) {
  Message call;
  call.kind = Kind::kCall;
  call.conversation = 1;
  call.code = static_cast<std::uint16_t>(operation);
  call.ints = std::move(ints);
  return call;
}

std::vector<std::uint8_t> Bytes(std::vector<std::uint8_t> bytes) { return bytes; }

TEST(BrokerProcessTest, RefusesToRunWithoutTheChannelItsClientHandsOn) {
  EXPECT_EQ(Ended(Start({}, false).id), 2);
  EXPECT_EQ(Ended(Start({"--channel", "0"}, false).id), 2);
  EXPECT_EQ(Ended(Start({"--channel", "3", "more"}, false).id), 2);
}

// Each row: a --channel argument other than the one the client writes, with the
// channel itself at descriptor 3. The broker refuses it (status 2) before it
// reads anything; one that took it would read the closed channel and end with 1.
struct RefusedArgument {
  const char* name;
  const char* text;
};

class BrokerRefusesTheArgumentTest : public testing::TestWithParam<RefusedArgument> {};

TEST_P(BrokerRefusesTheArgumentTest, AndExits) {
  const StartedBroker broker = Start({"--channel", GetParam().text});
  close(broker.socket);
  EXPECT_EQ(Ended(broker.id), 2);
}

INSTANTIATE_TEST_SUITE_P(Texts, BrokerRefusesTheArgumentTest,
                         testing::Values(RefusedArgument{"Empty", ""}, RefusedArgument{"NotANumber", "channel"},
                                         RefusedArgument{"PastEveryNumber", "99999999999999999999"},
                                         RefusedArgument{"PastEveryDescriptor", "2147483651"},
                                         RefusedArgument{"Negative", "-3"}, RefusedArgument{"StandardError", "2"},
                                         RefusedArgument{"LeadingSpace", " 3"}, RefusedArgument{"PlusSign", "+3"},
                                         RefusedArgument{"TrailingSpace", "3 "}, RefusedArgument{"TrailingJunk", "3x"},
                                         RefusedArgument{"OneNumberMore", "3,4"}),
                         [](const testing::TestParamInfo<RefusedArgument>& row) {
                           return std::string(row.param.name);
                         });

// Each row: what the client sends after (or instead of) a good Hello; in every
// case the broker must end the channel and exit, never serve or crash.
struct BrokenStream {
  const char* name;
  bool helloFirst;
  std::vector<std::uint8_t> bytes;
};

class BrokerClosesTheChannelTest : public testing::TestWithParam<BrokenStream> {};

TEST_P(BrokerClosesTheChannelTest, AndExits) {
  const BrokenStream& row = GetParam();
  const StartedBroker broker = Start({"--channel", "3"});
  Channel channel(broker.socket);
  std::vector<std::uint8_t> welcome;
  if (row.helloFirst) {
    ASSERT_TRUE(channel.Write(EncodeFrame(Hello(kProtocolVersion))));
    ASSERT_EQ(channel.Read(welcome), Channel::ReadResult::kFrame);
  }
  channel.Write(row.bytes);
  // A truncated frame ends only when the stream does.
  shutdown(broker.socket, SHUT_WR);
  std::vector<std::uint8_t> body;
  EXPECT_EQ(channel.Read(body), Channel::ReadResult::kClosed);
  EXPECT_EQ(Ended(broker.id), row.helloFirst ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    BadFrames, BrokerClosesTheChannelTest,
    testing::Values(BrokenStream{"TruncatedLength", true, Bytes({0x10, 0x00})},
                    BrokenStream{"TruncatedBody", true, Bytes({0x10, 0x00, 0x00, 0x00, 1, 2, 3})},
                    BrokenStream{"OversizedLength", true, Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
                    BrokenStream{"MalformedBody", true,
                                 Bytes({8, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE})},
                    BrokenStream{"CallOfTheWrongShape", true, EncodeFrame(Call(Operation::kInit, {}))},
                    BrokenStream{"CallOfNoOperation", true, EncodeFrame(Call(Operation::kEnd, {}))},
                    BrokenStream{"SecondHello", true, EncodeFrame(Hello(kProtocolVersion))},
                    BrokenStream{"CallBeforeHello", false, EncodeFrame(Call(Operation::kCreateInstance, {}))},
                    BrokenStream{"OversizedHello", false, Bytes({0x00, 0x00, 0x00, 0x01})}),
    [](const testing::TestParamInfo<BrokenStream>& row) { return std::string(row.param.name); });

TEST(BrokerProcessTest, AnswersAnotherVersionWithItsOwnAndEnds) {
  const StartedBroker broker = Start({"--channel", "3"});
  Channel channel(broker.socket);
  ASSERT_TRUE(channel.Write(EncodeFrame(Hello(kProtocolVersion + 1))));
  std::vector<std::uint8_t> body;
  ASSERT_EQ(channel.Read(body), Channel::ReadResult::kFrame);
  const auto welcome = tessaro::lumo::remote::DecodeFrame(body.data(), body.size());
  ASSERT_TRUE(welcome.has_value());
  EXPECT_EQ(welcome->kind, Kind::kWelcome);
  EXPECT_EQ(welcome->version, kProtocolVersion);
  EXPECT_EQ(channel.Read(body), Channel::ReadResult::kClosed);
  EXPECT_EQ(Ended(broker.id), 1);
}

// A client process that opens its instance, prints its broker's process id and
// exits without releasing anything: the broker must end too.
TEST(BrokerProcessTest, EndsWhenItsClientExitsWithoutReleasing) {
  // Orphaned brokers come to this process, which can then wait for them.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  const std::string client = LUMO_EXITING_CLIENT;
  char* argv[] = {const_cast<char*>(client.c_str()), nullptr};
  pid_t clientId = 0;
  ASSERT_EQ(posix_spawn(&clientId, client.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  char text[32] = {};
  const ssize_t got = read(output[0], text, sizeof text - 1);
  close(output[0]);
  EXPECT_EQ(Ended(clientId), 0);
  ASSERT_GT(got, 0);
  const pid_t brokerId = static_cast<pid_t>(std::stol(text));
  ASSERT_GT(brokerId, 0);
  EXPECT_EQ(Ended(brokerId), 0);
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// The channel has no name: another process of the same user finds nothing to
// open or connect to, and the broker holds no socket besides its one channel.
TEST(BrokerProcessTest, AnotherProcessCannotAttach) {
  lumo_media* media = nullptr;
  ASSERT_EQ(lumo_open_instance(&media), LUMO_OK);
  const pid_t broker = simc_broker_process_id();
  ASSERT_GT(broker, 0);
  const std::string descriptors = "/proc/" + std::to_string(broker) + "/fd";
  int sockets = 0;
  for (const auto& entry : std::filesystem::directory_iterator(descriptors)) {
    const std::string target = std::filesystem::read_symlink(entry.path()).string();
    if (target.rfind("socket:", 0) == 0) {
      ++sockets;
      errno = 0;
      EXPECT_EQ(open(entry.path().c_str(), O_RDWR), -1) << entry.path();
      EXPECT_EQ(errno, ENXIO);
    }
  }
  EXPECT_EQ(sockets, 1);
  // Which broker serves: ./dev.sh test-broker asks for the 32-bit one.
  std::FILE* executable = std::fopen(("/proc/" + std::to_string(broker) + "/exe").c_str(), "rb");
  ASSERT_NE(executable, nullptr);
  unsigned char elf[5] = {};
  EXPECT_EQ(std::fread(elf, 1, sizeof elf, executable), sizeof elf);
  std::fclose(executable);
  const int bits = elf[4] == 1 ? 32 : 64;
  std::printf("client: %d-bit, broker (process %d): %d-bit\n", static_cast<int>(8 * sizeof(void*)),
              static_cast<int>(broker), bits);
  if (const char* expected = std::getenv("LUMO_EXPECT_BROKER_BITS")) {
    EXPECT_EQ(bits, std::atoi(expected));
  }
  // One client, one broker: opening again gives the same handle.
  lumo_media* again = nullptr;
  EXPECT_EQ(lumo_open_instance(&again), LUMO_OK);
  EXPECT_EQ(again, media);
  EXPECT_EQ(simc_broker_process_id(), broker);
}

// Whatever its number, a descriptor the host left open without close-on-exec
// stays out of the broker.
TEST(BrokerProcessTest, HoldsNoDescriptorOfItsHostWhateverItsNumber) {
  constexpr int kHigh = 1500;
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  if (before.rlim_max != RLIM_INFINITY && before.rlim_max <= kHigh) {
    GTEST_SKIP() << "the hard limit of descriptors is " << before.rlim_max;
  }
  rlimit raised = before;
  raised.rlim_cur = std::max<rlim_t>(before.rlim_cur, kHigh + 1);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);
  // A pipe without close-on-exec, at a low number and at a high one.
  int ends[2] = {-1, -1};
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(dup2(ends[0], kHigh), kHigh);
  const std::filesystem::path pipe = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(kHigh));
  lumo_media* media = nullptr;
  ASSERT_EQ(lumo_open_instance(&media), LUMO_OK);
  const std::string descriptors = "/proc/" + std::to_string(simc_broker_process_id()) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(descriptors)) {
    EXPECT_NE(std::filesystem::read_symlink(entry.path()), pipe) << entry.path();
  }
  for (const int descriptor : {ends[0], ends[1], kHigh}) {
    close(descriptor);
  }
  setrlimit(RLIMIT_NOFILE, &before);
}

// A host that ignores SIGCHLD has its children reaped by the system, so the
// client's wait for a lost broker fails: the detail must not claim an exit it
// never saw.
TEST(BrokerProcessTest, ALossWhoseWaitFailedClaimsNoExitStatus) {
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGCHLD, &ignore, &before), 0);
  lumo_media* media = nullptr;
  ASSERT_EQ(lumo_open_instance(&media), LUMO_OK);
  ASSERT_EQ(kill(simc_broker_process_id(), SIGKILL), 0);
  std::int32_t level = 0;
  lumo_status status = LUMO_OK;
  while ((status = lumo_get_recording_level(media, &level)) == LUMO_OK) {
  }
  EXPECT_EQ(status, LUMO_ERROR_ENGINE_LOST);
  const std::string detail = lumo_last_error_detail();
  std::printf("%s\n", detail.c_str());
  EXPECT_EQ(detail.find("exited with status"), std::string::npos) << detail;
  EXPECT_NE(detail.find("ended in a way this process could not learn (waitpid: "), std::string::npos) << detail;
  sigaction(SIGCHLD, &before, nullptr);
}

// A lost session keeps neither its channel, nor its queue's descriptor, nor a
// thread: after many brokers killed, the client holds what it held with one.
TEST(BrokerProcessTest, ALostSessionFreesItsDescriptorsAndThreads) {
  lumo_media* media = nullptr;
  ASSERT_EQ(lumo_open_instance(&media), LUMO_OK);
  const std::size_t descriptors = Entries("/proc/self/fd");
  const std::size_t threads = Entries("/proc/self/task");
  for (int cycle = 0; cycle < 50; ++cycle) {
    ASSERT_EQ(lumo_open_instance(&media), LUMO_OK);
    ASSERT_EQ(kill(simc_broker_process_id(), SIGKILL), 0);
    std::int32_t level = 0;
    while (lumo_get_recording_level(media, &level) == LUMO_OK) {
    }
    lumo_release_instance(media);
  }
  ASSERT_EQ(lumo_open_instance(&media), LUMO_OK);
  // The last threads of each lost session leave on their own; a hang guard only.
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((Entries("/proc/self/fd") > descriptors || Entries("/proc/self/task") > threads) &&
         std::chrono::steady_clock::now() < guard) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_LE(Entries("/proc/self/fd"), descriptors);
  EXPECT_LE(Entries("/proc/self/task"), threads);
}

}  // namespace
