// Endpoint: one side of the channel, the same in the client and in the broker.
//
// OVERVIEW. Every Call belongs to a conversation: the client thread that calls
// waits in it for the Answer. Events from the broker get no answer. An Event the
// broker's thread fires while it serves a Call goes in that Call's conversation,
// so the caller delivers it on its own thread before the call returns, as in
// process; an Event from any other thread of the broker (an engine thread) goes
// in the one stream, which a thread of the client's own delivers in arrival
// order. Several conversations run at once, each on its own threads on both sides.
//
// The Events of a call go out with its Answer, in one write, or kEventsPerWrite
// at a time when there are many: the caller delivers them before its call returns
// all the same, and a burst costs the broker's thread no write per event. The
// stream's go out at once.
//
// BOUND. Back-pressure, by a window of credits per conversation and one for the
// stream: the broker sends at most kEventWindow Events ahead of the Credits the
// client returned, kCreditBatch at a time as it delivers them. So the engine's
// thread only writes a frame, and blocks only when the host is a whole window
// behind; what is in flight (in the channel and the client's queues) is at most
// a window per conversation and for the stream. Every event reaches the host:
// none is dropped for being late. The loss of the channel wakes a blocked thread.
//
// Reading is done by a pool in the manner of leader/followers: one thread of the
// pool reads; a message of a conversation someone waits in goes to that waiter's
// mailbox, a stream Event to the stream's; a Call that opens a new conversation
// is served by the reading thread itself. It lends reading to that Call: it reads
// on after it, unless an idle thread of the pool (started when none is) took
// reading meanwhile, which it does once one Call has lasted kHandOnAfter, or at
// once when the Call is about to wait for Credits. So a short call costs no
// thread a wake on either side of it: the idle thread is woken at the first lend
// of a burst only and then watches them with a timed wait. A message is never
// copied from thread to thread, and the pool grows to the number of
// conversations open at once.
//
// ENDING. The first of: the end of the stream, a read error, a message against
// the protocol, a request whose answer did not begin within the deadline, or
// Close(). Then the lost handler runs once, on the thread that saw it, and every
// waiter returns with no answer as soon as it has (the client's handler may first
// give its broker a moment to exit), every later Request at once. A waiter
// delivers none of its events once the channel ended (its Request is lost, as
// it would have been had it still waited for them); the stream's thread delivers
// every Event it received before AwaitStream() returns.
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
#include <vector>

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
  // How long a served Call keeps reading lent before an idle thread takes it:
  // far above a quick call's few microseconds, far below what a waiting call
  // notices. The idle thread wakes once in each while calls keep coming, and
  // under wine a timed wait is a round trip to the wineserver: not shorter.
  static constexpr std::chrono::milliseconds kHandOnAfter{2};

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
  // With `afterStream`, it returns only once the stream's Events received before
  // the answer have been delivered: for a call that waits for an engine thread
  // and promises that thread's events have reached the host.
  std::optional<Message> Request(Message request, std::int32_t& failure, bool afterStream = false);
  // The broker's: sends `event` (kind and conversation are set here) without
  // waiting for the client, in the conversation the calling thread serves, else
  // in the stream. Blocks while that window is used up, until Credits come or the
  // channel ends. False when nothing was sent: the channel ended, or the frame
  // exceeds kMaxFrameBytes (the event is dropped and the channel lives on).
  bool Stream(Message event);
  // The client's, once the channel ended: returns when the stream's thread has
  // delivered every Event it received (at once on that thread itself).
  void AwaitStream();
  // 0 while the channel is up, else how it ended.
  std::int32_t LostStatus() const { return lost_.load(std::memory_order_acquire); }
  // Ends the channel as `status`.
  void Close(std::int32_t status) { Lose(status); }

 private:
  // Messages from the reading thread to the one thread that takes them (a
  // conversation's caller, on its own thread also in the calls it makes from its
  // events; the stream's thread). The taker moves every message that came in one
  // step to a queue of its own, so a burst costs it one lock and not one each.
  class Mailbox {
   public:
    void Push(Message message);
    // The next message; nothing once `lost` is set and none is left, or when
    // none came within `deadline` (unless it is kNoDeadline).
    // `spin`: spin a while first, as a caller waiting for its answer does.
    std::optional<Message> Pop(const std::atomic<std::int32_t>& lost, std::chrono::milliseconds deadline,
                               bool spin = true);
    void Wake();
    // Empties it for a conversation that reuses it.
    void Clear();
    // Whether nothing is left to pop; for the one thread that pops.
    bool Drained() const { return taken_.empty() && count_.load(std::memory_order_acquire) == 0; }

   private:
    // Waits for messages and moves them all to taken_; false when none came.
    bool Take(const std::atomic<std::int32_t>& lost, std::chrono::milliseconds deadline);

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Message> messages_;
    std::atomic<std::size_t> count_{0};
    std::deque<Message> taken_;  // the taker's only: moved out of messages_, not yet popped
  };

  // Credits for the Events of one conversation, or of the stream.
  class Window {
   public:
    // Takes one credit if there is one, without waiting.
    bool TryTake();
    // Takes one credit, waiting for it while the channel is up; false once lost.
    bool Take(const std::atomic<std::int32_t>& lost);
    // Returns `count` credits (never above kEventWindow in all).
    void Give(std::int64_t count);
    void Wake();
    // A whole window again, for a conversation that reuses it.
    void Refill();

   private:
    std::mutex mutex_;
    std::condition_variable credited_;
    std::int64_t credits_ = kEventWindow;
  };

  struct Conversation {
    Conversation(std::uint64_t conversationId, Endpoint* endpoint) : id(conversationId), owner(endpoint) {}
    std::uint64_t id;
    Endpoint* owner;
    Mailbox mailbox;
    Window window;                  // the broker's, for the Events it fires in this conversation
    std::uint64_t stream_mark = 0;  // the client's: stream Events read before the Answer
    // The broker's: the call's Events not yet written, frames one after another.
    std::vector<std::uint8_t> pending;
    std::int64_t pending_events = 0;
    std::uint64_t lend = 0;  // the broker's: the lend of reading it was served with
  };

  // Conversations are kept for reuse rather than made per call: each holds
  // mutexes and condition variables, and on some platforms making and ending
  // those takes a process-wide lock (mingw's winpthreads spins on one), which
  // every thread's every call would contend for.
  struct ReturnToSpares {
    Endpoint* endpoint;
    void operator()(Conversation* conversation) const noexcept;
  };
  using PooledConversation = std::unique_ptr<Conversation, ReturnToSpares>;
  PooledConversation TakeConversation(std::uint64_t id);

  // `counted`: its starter counted it as idle already.
  void RunPoolThread(bool counted = false);
  // An idle thread of the pool, under pool_mutex_: waits until reading is its
  // own; false once the channel ended.
  bool AwaitReading(std::unique_lock<std::mutex>& lock);
  // The idle thread that watches lends: true once it took reading from one that
  // lasted kHandOnAfter; false when reading came free, the channel ended, or a
  // whole kHandOnAfter passed without a lend.
  bool Watch(std::unique_lock<std::mutex>& lock);
  // Reads until it hands reading on (then serves the request that made it) or
  // the channel ends.
  void Lead();
  // Into the mailbox of the conversation's waiter; false when none waits.
  bool Deliver(Message& message);
  // The message that no waiter takes: a Credit to its window, a stream Event to
  // the stream, a Call served here; false when it breaks the protocol.
  bool Dispatch(Message& message, bool& served);
  void Credit(const Message& credit);
  // The reading thread lends reading to the Call it serves: the lend's number.
  std::uint64_t LendReading();
  // After that Call: true when reading is still the calling thread's.
  bool ReclaimReading(std::uint64_t lend);
  // Hands reading on at once, if `lend` still holds it: before its Call waits.
  void HandOnReading(std::uint64_t lend);
  void StartPoolThread();
  // The stream's thread (client): delivers its Events in order until the end.
  void RunStream();
  // Hands `event` to the handler; calls made meanwhile open their own conversation.
  void DeliverEvent(Message& event);
  // Returns once the stream's thread has delivered `mark` Events, or has ended
  // (at once on that thread itself).
  void AwaitStreamDelivered(std::uint64_t mark);
  void ReturnCredits(std::uint64_t conversation, std::int64_t& delivered, bool all);
  void Serve(Conversation& conversation, Message& request);
  enum class Sent { kSent, kTooLarge, kFailed };
  Sent Send(const Message& message);
  // Writes the conversation's pending Events, then `answer`, with one write.
  Sent SendAfterPending(Conversation& conversation, const Message& answer);
  bool Flush(Conversation& conversation);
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
  std::mutex spares_mutex_;
  std::vector<std::unique_ptr<Conversation>> spare_conversations_;

  Mailbox stream_;          // the client's stream Events, in arrival order
  Window stream_window_;    // the broker's credits for the stream
  bool streaming_ = false;  // the stream's thread runs, under pool_mutex_
  std::condition_variable stream_ended_;
  std::uint64_t stream_read_ = 0;  // by the reading thread (one at a time on the client)
  std::atomic<std::uint64_t> stream_delivered_{0};
  std::mutex progress_mutex_;
  std::condition_variable progressed_;

  std::mutex pool_mutex_;
  std::condition_variable pool_changed_;
  bool reading_ = false;     // a thread of the pool reads (or lent it), under pool_mutex_
  int idle_ = 0;             // threads of the pool waiting to read, under pool_mutex_
  bool lent_ = false;        // reading is lent to a Call, under pool_mutex_
  std::uint64_t lends_ = 0;  // lends so far, under pool_mutex_
  bool watching_ = false;    // an idle thread watches the lends, under pool_mutex_
};

}  // namespace tessaro::lumo::remote
