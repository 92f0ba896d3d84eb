// The broker's --channel argument: the text the client writes names the same
// ends when the broker reads it back, and any other text gives no channel.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "remote/Channel.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

using tessaro::lumo::remote::Channel;

// The client's end of a fresh channel and the argument naming the broker's.
struct HandedOn {
  std::unique_ptr<Channel> client;
  std::string argument;
};

HandedOn HandOn() {
  HandedOn handed;
#if defined(_WIN32)
  HANDLE toBrokerRead = nullptr, toBrokerWrite = nullptr, fromBrokerRead = nullptr, fromBrokerWrite = nullptr;
  EXPECT_TRUE(CreatePipe(&toBrokerRead, &toBrokerWrite, nullptr, 0));
  EXPECT_TRUE(CreatePipe(&fromBrokerRead, &fromBrokerWrite, nullptr, 0));
  handed.client = std::make_unique<Channel>(fromBrokerRead, toBrokerWrite);
  handed.argument = Channel::ArgumentFor(toBrokerRead, fromBrokerWrite);
#else
  int ends[2] = {-1, -1};
  EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  handed.client = std::make_unique<Channel>(ends[0]);
  handed.argument = Channel::ArgumentFor(ends[1]);
#endif
  return handed;
}

// Writes `body` as one frame on `from` and reads it on `to`.
void ExpectCarried(Channel& from, Channel& to, const std::vector<std::uint8_t>& body) {
  std::vector<std::uint8_t> frame = {static_cast<std::uint8_t>(body.size()), 0, 0, 0};
  frame.insert(frame.end(), body.begin(), body.end());
  ASSERT_TRUE(from.Write(frame));
  std::vector<std::uint8_t> got;
  ASSERT_EQ(to.Read(got), Channel::ReadResult::kFrame);
  EXPECT_EQ(got, body);
}

TEST(ChannelArgumentTest, TheBrokerReadsBackTheEndsTheClientNamed) {
  HandedOn handed = HandOn();
  const std::unique_ptr<Channel> broker = Channel::FromArgument(handed.argument);
  ASSERT_NE(broker, nullptr) << handed.argument;
  ExpectCarried(*handed.client, *broker, {1, 2, 3});
  ExpectCarried(*broker, *handed.client, {4, 5});
}

// Each row: a text made from the good argument (or one of its own) that the
// broker must refuse without taking anything over.
struct BadArgument {
  const char* name;
  const char* before;  // put in front of the good argument
  const char* first;   // the good argument's first number replaced, when set
  const char* after;   // put after it
  bool empty;          // the whole text empty
};

// The good argument `good` changed as `row` says.
std::string Changed(const std::string& good, const BadArgument& row) {
  if (row.empty) {
    return "";
  }
  std::string text = good;
  if (row.first != nullptr) {
    text = row.first + text.substr(std::min(text.find(','), text.size()));
  }
  return row.before + text + row.after;
}

class ChannelBadArgumentTest : public testing::TestWithParam<BadArgument> {};

TEST_P(ChannelBadArgumentTest, GivesNoChannel) {
  const HandedOn handed = HandOn();
  const std::string text = Changed(handed.argument, GetParam());
  EXPECT_EQ(Channel::FromArgument(text), nullptr) << '"' << text << '"';
}

INSTANTIATE_TEST_SUITE_P(Texts, ChannelBadArgumentTest,
                         testing::Values(BadArgument{"Empty", "", nullptr, "", true},
                                         BadArgument{"NotANumber", "", "channel", "", false},
                                         BadArgument{"PastEveryNumber", "", "18446744073709551616", "", false},
                                         BadArgument{"PastEveryDescriptor", "", "2147483648", "", false},
                                         BadArgument{"Negative", "", "-1", "", false},
                                         BadArgument{"StandardInput", "", "0", "", false},
                                         BadArgument{"LeadingSpace", " ", nullptr, "", false},
                                         BadArgument{"PlusSign", "+", nullptr, "", false},
                                         BadArgument{"TrailingJunk", "", nullptr, "x", false},
                                         BadArgument{"TrailingSpace", "", nullptr, " ", false},
                                         BadArgument{"OneNumberMore", "", nullptr, ",7", false}),
                         [](const testing::TestParamInfo<BadArgument>& row) { return std::string(row.param.name); });

// A number that names an end of another kind (not the socket, not a pipe).
TEST(ChannelArgumentTest, RefusesEndsOfAnotherKind) {
#if defined(_WIN32)
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(Channel::FromArgument(Channel::ArgumentFor(event, event)), nullptr);
  CloseHandle(event);
#else
  int ends[2] = {-1, -1};
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_EQ(Channel::FromArgument(Channel::ArgumentFor(ends[0])), nullptr);
  close(ends[0]);
  close(ends[1]);
#endif
}

}  // namespace
