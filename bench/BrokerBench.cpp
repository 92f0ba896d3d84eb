// The broker's channel, through lumo_media_remote as a host loads it.
//   broker_call_rtt_p50, broker_call_rtt_p99
//                 one host command (lumo_set_remote_view with a short user id)
//                 through the client and the broker and back, against a bare
//                 ping-pong of frames of the same sizes over the same kind of
//                 channel (a socket pair to a child process that only answers).
//                 Each side reports its p50 and p99 in ns.
//   broker_events the time per small-text event streamed from the broker to the
//                 host's callback (a batch fired by one call), against bare
//                 one-way streaming of frames of the same sizes (the call, the
//                 events, the answer; no acknowledgement) over the same kind of
//                 channel.
//   broker_event_engine_block
//                 the time an engine thread spends in one such event: the
//                 broker's Endpoint streaming it to a client's Endpoint in a
//                 child process, against one bare write of a frame of the same
//                 size to a child that only reads.
// At start it prints the resident memory of the client's process gained by
// loading the client and opening the instance, and the broker's, at rest.
#include <dlfcn.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/Comparison.h"
#include "capi/lumo_media_c.h"
#include "remote/Channel.h"
#include "remote/Endpoint.h"
#include "remote/Message.h"

namespace lumo_bench {
namespace {

using tessaro::lumo::remote::Channel;
using tessaro::lumo::remote::EncodeFrame;
using tessaro::lumo::remote::Endpoint;
using tessaro::lumo::remote::Event;
using tessaro::lumo::remote::Kind;
using tessaro::lumo::remote::Message;
using tessaro::lumo::remote::Operation;
using tessaro::lumo::remote::TextArgument;

constexpr char kUser[] = "user-1";
constexpr char kEventText[] = "text\xc0";  // what the stand-in's TextEvent carries
constexpr int kEventBatch = 256;

std::size_t FrameSize(Kind kind, std::uint16_t code, std::vector<std::int64_t> ints, std::vector<TextArgument> texts) {
  Message message;
  message.kind = kind;
  message.conversation = 1;
  message.code = code;
  message.ints = std::move(ints);
  message.texts = std::move(texts);
  return EncodeFrame(message).size();
}

// The frames the library exchanges, by size.
struct FrameSizes {
  std::size_t call = FrameSize(Kind::kCall, static_cast<std::uint16_t>(Operation::kSetRemoteView), {0x1234},
                               {TextArgument::FromCaller(kUser, -1)});
  std::size_t answer = FrameSize(Kind::kAnswer, static_cast<std::uint16_t>(Operation::kSetRemoteView), {}, {});
  std::size_t event =
      FrameSize(Kind::kEvent, static_cast<std::uint16_t>(Event::kText), {}, {TextArgument::Of(kEventText)});
  std::size_t done = FrameSize(Kind::kAnswer, static_cast<std::uint16_t>(Operation::kSimFireEvents), {}, {});
};

const FrameSizes& Sizes() {
  static const FrameSizes sizes;
  return sizes;
}

std::vector<std::uint8_t> Frame(std::size_t size) {
  std::vector<std::uint8_t> frame(size, 0x5A);
  const auto body = static_cast<std::uint32_t>(size - 4);
  for (int i = 0; i < 4; ++i) {
    frame[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(body >> (8 * i));
  }
  return frame;
}

// A child process at the other end of a socket pair: for each frame it reads, it
// writes `replies` frames of `replySize` bytes, then one of `lastSize` bytes
// (none when 0).
class BarePeer {
 public:
  BarePeer(std::size_t replySize, int replies, std::size_t lastSize = 0) {
    int ends[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
    child_ = fork();
    if (child_ == 0) {
      close(ends[0]);
      Channel channel(ends[1]);
      const std::vector<std::uint8_t> reply = replies > 0 ? Frame(replySize) : std::vector<std::uint8_t>{};
      const std::vector<std::uint8_t> last = lastSize > 0 ? Frame(lastSize) : std::vector<std::uint8_t>{};
      std::vector<std::uint8_t> body;
      while (channel.Read(body) == Channel::ReadResult::kFrame) {
        for (int i = 0; i < replies; ++i) {
          channel.Write(reply);
        }
        if (!last.empty()) {
          channel.Write(last);
        }
      }
      _exit(0);
    }
    close(ends[1]);
    channel_ = std::make_unique<Channel>(ends[0]);
  }
  BarePeer(const BarePeer&) = delete;
  BarePeer& operator=(const BarePeer&) = delete;
  ~BarePeer() {
    channel_->Shut();
    waitpid(child_, nullptr, 0);
  }
  Channel& channel() { return *channel_; }

 private:
  pid_t child_ = 0;
  std::unique_ptr<Channel> channel_;
};

// lumo_media_remote and its test kit, loaded as a host loads them, beside this
// process's in-process libraries.
struct Remote {
  Remote() {
    client = dlopen(LUMO_BENCH_REMOTE, RTLD_NOW | RTLD_LOCAL);
    control = dlopen(LUMO_BENCH_REMOTE_CONTROL, RTLD_NOW | RTLD_LOCAL);
    if (client == nullptr || control == nullptr) {
      std::fprintf(stderr, "lumo-bench: %s\n", dlerror());
      std::abort();
    }
    Find(client, "lumo_open_instance", open);
    Find(client, "lumo_init", init);
    Find(client, "lumo_set_remote_view", setRemoteView);
    Find(client, "lumo_set_listener", setListener);
    Find(control, "simc_fire_events", fireEvents);
    Find(control, "simc_broker_process_id", brokerId);
  }
  template <typename Function>
  static void Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
  }

  void* client = nullptr;
  void* control = nullptr;
  lumo_status (*open)(lumo_media**) = nullptr;
  lumo_status (*init)(lumo_media*, const char*, std::int32_t, std::int32_t) = nullptr;
  lumo_status (*setRemoteView)(lumo_media*, const char*, std::int32_t, void*) = nullptr;
  lumo_status (*setListener)(lumo_media*, const lumo_event_table*, void*) = nullptr;
  std::int32_t (*fireEvents)(const char*, std::int32_t) = nullptr;
  std::int32_t (*brokerId)() = nullptr;
  lumo_media* media = nullptr;
};

long ResidentKib(const std::string& process) {
  std::ifstream status("/proc/" + process + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) {
      return std::stol(line.substr(6));
    }
  }
  return -1;
}

Remote& TheRemote() {
  static Remote* const remote = [] {
    const long before = ResidentKib("self");
    auto* loaded = new Remote();
    loaded->open(&loaded->media);
    loaded->init(loaded->media, "logs", -1, 1);
    std::fprintf(stderr,
                 "lumo-bench: resident memory at rest: client process +%ld KiB (lumo_media_remote loaded, "
                 "instance open), broker %ld KiB\n",
                 ResidentKib("self") - before, ResidentKib(std::to_string(loaded->brokerId())));
    return loaded;
  }();
  return *remote;
}

double Percentile(std::vector<double>& nanoseconds, double fraction) {
  std::sort(nanoseconds.begin(), nanoseconds.end());
  return nanoseconds[static_cast<std::size_t>(fraction * static_cast<double>(nanoseconds.size() - 1))];
}

// Times each `roundTrip()` and reports the percentiles the row shows.
template <typename RoundTrip>
void MeasureRoundTrips(benchmark::State& state, bool p99, RoundTrip&& roundTrip) {
  std::vector<double> nanoseconds;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    roundTrip();
    nanoseconds.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
  }
  const double p50 = Percentile(nanoseconds, 0.50);
  state.counters["p50_ns"] = p50;
  if (p99) {
    state.counters["p99_ns"] = Percentile(nanoseconds, 0.99);
  }
}

void LibraryCall(benchmark::State& state, bool p99) {
  Remote& remote = TheRemote();
  int window = 0;
  MeasureRoundTrips(state, p99, [&] { remote.setRemoteView(remote.media, kUser, -1, &window); });
}

void BareCall(benchmark::State& state, bool p99) {
  BarePeer peer(Sizes().answer, 1);
  const std::vector<std::uint8_t> call = Frame(Sizes().call);
  std::vector<std::uint8_t> body;
  MeasureRoundTrips(state, p99, [&] {
    peer.channel().Write(call);
    peer.channel().Read(body);
  });
}

void LibraryCallP50(benchmark::State& state) { LibraryCall(state, false); }
void BareCallP50(benchmark::State& state) { BareCall(state, false); }
void LibraryCallP99(benchmark::State& state) { LibraryCall(state, true); }
void BareCallP99(benchmark::State& state) { BareCall(state, true); }

// Wall time per event over every batch of the run.
template <typename Batch>
void MeasureEvents(benchmark::State& state, Batch&& batch) {
  std::chrono::duration<double, std::nano> total{0};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    batch();
    total += std::chrono::steady_clock::now() - start;
  }
  state.counters["wall_ns"] = total.count() / (static_cast<double>(state.iterations()) * kEventBatch);
}

void LibraryEvents(benchmark::State& state) {
  Remote& remote = TheRemote();
  static int heard = 0;
  lumo_event_table table{};
  table.size = sizeof table;
  table.on_text_event = [](void*, const char*, std::int32_t) { ++heard; };
  remote.setListener(remote.media, &table, nullptr);
  MeasureEvents(state, [&] { remote.fireEvents("TextEvent", kEventBatch); });
  remote.setListener(remote.media, nullptr, nullptr);
}

void BareEvents(benchmark::State& state) {
  BarePeer peer(Sizes().event, kEventBatch, Sizes().done);
  const std::vector<std::uint8_t> request = Frame(Sizes().call);
  std::vector<std::uint8_t> body;
  MeasureEvents(state, [&] {
    peer.channel().Write(request);
    for (int i = 0; i <= kEventBatch; ++i) {
      peer.channel().Read(body);
    }
  });
}

// A client's Endpoint in a child process, whose handler only counts, at the
// other end of the broker's Endpoint here.
class StreamingPeer {
 public:
  StreamingPeer() {
    int ends[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
    child_ = fork();
    if (child_ == 0) {
      close(ends[0]);
      auto client = std::make_shared<Endpoint>(
          std::make_unique<Channel>(ends[1]), Endpoint::Side::kClient, [](Message&) { return Message{}; },
          [](std::int32_t) { _exit(0); });
      client->Start();
      for (;;) {
        pause();
      }
    }
    close(ends[1]);
    broker_ = std::make_shared<Endpoint>(
        std::make_unique<Channel>(ends[0]), Endpoint::Side::kBroker, [](Message&) { return Message{}; },
        [](std::int32_t) {});
    broker_->Start();
  }
  StreamingPeer(const StreamingPeer&) = delete;
  StreamingPeer& operator=(const StreamingPeer&) = delete;
  ~StreamingPeer() {
    broker_->Close(LUMO_ERROR_ENGINE_LOST);
    waitpid(child_, nullptr, 0);
  }
  Endpoint& broker() { return *broker_; }

 private:
  pid_t child_ = 0;
  std::shared_ptr<Endpoint> broker_;
};

void LibraryEventEngineBlock(benchmark::State& state) {
  StreamingPeer peer;
  MeasureEvents(state, [&] {
    for (int i = 0; i < kEventBatch; ++i) {
      Message event;
      event.code = static_cast<std::uint16_t>(Event::kText);
      event.texts.push_back(TextArgument::Of(kEventText));
      peer.broker().Stream(std::move(event));
    }
  });
}

void BareEventEngineBlock(benchmark::State& state) {
  BarePeer peer(0, 0);
  const std::vector<std::uint8_t> event = Frame(Sizes().event);
  MeasureEvents(state, [&] {
    for (int i = 0; i < kEventBatch; ++i) {
      peer.channel().Write(event);
    }
  });
}

}  // namespace

std::vector<Comparison> BrokerComparisons() {
  return {{"broker_call_rtt_p50", LibraryCallP50, BareCallP50},
          {"broker_call_rtt_p99", LibraryCallP99, BareCallP99},
          {"broker_events", LibraryEvents, BareEvents},
          {"broker_event_engine_block", LibraryEventEngineBlock, BareEventEngineBlock}};
}

}  // namespace lumo_bench
