// Endpoint: one side of the channel, the same in the client and in the broker.
//
// OVERVIEW. Every message belongs to a conversation: a thread that sends a request
// (a Call from the client, an Event from the broker) waits in its conversation for
// the answer and serves the peer's requests of that conversation meanwhile. So a
// Call whose operation fires an event synchronously has that event's callback run
// on the very thread that called, before the call returns, as in process; and
// several conversations run at once, each on its own threads on both sides.
//
// Reading is done by a pool in the manner of leader/followers: one thread of the
// pool reads; a message of a conversation someone waits in goes to that waiter's
// mailbox; a request that opens a new conversation is served by the reading
// thread itself once it has handed reading on to another thread of the pool
// (started when none is idle). So a request is never copied from thread to
// thread, and the pool grows to the number of conversations open at once.
//
// ENDING. The first of: the end of the stream, a read error, a message against
// the protocol, a request whose answer did not begin within the deadline, or
// Close(). Then the lost handler runs once, on the thread that saw it, and every
// waiter returns with no answer as soon as it has (the client's handler may first
// give its broker a moment to exit), every later Request at once.
//
// An Endpoint lives in a shared_ptr, and owns its channel: its threads hold it, so
// the channel closes as soon as the last of them has left an ended Endpoint.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "remote/Channel.h"
#include "remote/Message.h"

namespace tessaro::lumo::remote {

class Endpoint : public std::enable_shared_from_this<Endpoint> {
 public:
  enum class Side { kClient, kBroker };
  // Serves one request of the peer and returns its answer (kind, code and
  // conversation are set by the endpoint). Must not throw.
  using Handler = std::function<Message(Message& request)>;
  // Told once how the channel ended: LUMO_ERROR_ENGINE_LOST, LUMO_ERROR_PROTOCOL
  // or LUMO_ERROR_ENGINE_HUNG (a request's deadline passed).
  using LostHandler = std::function<void(std::int32_t status)>;
  // No deadline: a request waits as long as the channel lives.
  static constexpr std::chrono::milliseconds kNoDeadline{0};

  // Every Request waits at most `deadline` for each message of its conversation
  // (serving the peer's requests in between does not count).
  Endpoint(std::unique_ptr<Channel> channel, Side side, Handler serve, LostHandler lost,
           std::chrono::milliseconds deadline = kNoDeadline);
  Endpoint(const Endpoint&) = delete;
  Endpoint& operator=(const Endpoint&) = delete;

  // Starts the pool's first thread, which reads. The Endpoint is in a shared_ptr.
  void Start();
  // Sends `request` and waits for its answer. Nothing when no answer came, and
  // `failure` says why: LUMO_ERROR_TOO_LARGE (its frame exceeds kMaxFrameBytes;
  // nothing was sent and the channel lives on), LUMO_ERROR_ENGINE_HUNG (the
  // deadline passed; the channel ended), or how the channel ended.
  std::optional<Message> Request(Message request, std::int32_t& failure);
  // 0 while the channel is up, else how it ended.
  std::int32_t LostStatus() const { return lost_.load(std::memory_order_acquire); }
  // Ends the channel as `status`.
  void Close(std::int32_t status) { Lose(status); }

 private:
  class Mailbox {
   public:
    void Push(Message message);
    // The next message; nothing once `lost` is set and none is left, or when
    // none came within `deadline` (unless it is kNoDeadline).
    std::optional<Message> Pop(const std::atomic<std::int32_t>& lost, std::chrono::milliseconds deadline);
    void Wake();

   private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Message> messages_;
    std::atomic<std::size_t> count_{0};
  };

  struct Conversation {
    Conversation(std::uint64_t conversationId, Endpoint* endpoint) : id(conversationId), owner(endpoint) {}
    std::uint64_t id;
    Endpoint* owner;
    Mailbox mailbox;
  };

  void RunPoolThread();
  // Reads until it hands reading on (then serves the request that made it) or
  // the channel ends.
  void Lead();
  // Into the mailbox of the conversation's waiter; false when none waits.
  bool Deliver(Message& message);
  void HandOnReading();
  void Serve(Conversation& conversation, Message& request);
  enum class Sent { kSent, kTooLarge, kFailed };
  Sent Send(const Message& message);
  void Bind(Conversation& conversation);
  void Unbind(const Conversation& conversation);
  void Lose(std::int32_t status);
  std::uint64_t NewConversationId();
  bool OpenedByPeer(std::uint64_t id) const;

  const std::unique_ptr<Channel> channel_;
  const Side side_;
  const std::chrono::milliseconds deadline_;
  const Handler serve_;
  const LostHandler lost_handler_;
  std::atomic<std::int32_t> lost_{0};
  std::atomic<std::uint64_t> next_id_{1};
  std::atomic<std::uint64_t> served_{0};  // requests served, see Serve()

  std::mutex conversations_mutex_;
  std::unordered_map<std::uint64_t, Conversation*> conversations_;

  std::mutex pool_mutex_;
  std::condition_variable pool_changed_;
  bool reading_ = false;  // a thread of the pool reads, under pool_mutex_
  int idle_ = 0;          // threads of the pool waiting to read, under pool_mutex_
};

}  // namespace tessaro::lumo::remote
