#include "remote/Endpoint.h"

#include <algorithm>
#include <thread>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sched.h>
#endif

#include "capi/lumo_media_c.h"

namespace tessaro::lumo::remote {
namespace {

// Conversations opened by the broker carry this bit; the client's do not. The
// broker opens none but the stream.
constexpr std::uint64_t kBrokerConversation = std::uint64_t{1} << 63;
constexpr std::uint64_t kStreamConversation = kBrokerConversation;

// The conversation the calling thread is in, if any.
thread_local void* t_conversation = nullptr;
// The Endpoint whose stream the calling thread delivers, if any.
thread_local const void* t_streaming = nullptr;

// A waiter spins a while before it sleeps: an answer usually arrives sooner, and
// waking a sleeping thread costs more than the round trip it waits for. Not on
// few CPUs, where spinning only keeps the peer from running.
int UsableProcessors() {
#if defined(_WIN32)
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) == 0) {
    return 1;
  }
  int count = 0;
  for (; process != 0; process &= process - 1) {
    ++count;
  }
  return count;
#else
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
#endif
}

// How many waiters may spin at once: a few, and only where enough processors
// are left for the threads that produce the answers.
int SpinningWaitersAllowed() {
  static const int allowed = UsableProcessors() / 4;
  return allowed;
}

// The most a call's unwritten events take before they are written (and one more event).
constexpr std::size_t kPendingBytes = std::size_t{256} << 10;
// How many of a call's events go out in one write: enough that a burst costs
// the broker's thread few writes, few enough that the client delivers the first
// while the broker still fires the rest.
constexpr std::int64_t kEventsPerWrite = 32;

constexpr int kSpins = 4000;

// The most ended conversations kept for reuse; beyond, they are freed.
constexpr std::size_t kSpareConversations = 64;
std::atomic<int> g_spinning{0};

void Relax() {
#if defined(__i386__) || defined(__x86_64__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

void Endpoint::Mailbox::Push(Message message) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(std::move(message));
    count_.store(messages_.size(), std::memory_order_release);
  }
  arrived_.notify_one();
}

std::optional<Message> Endpoint::Mailbox::Pop(const std::atomic<std::int32_t>& lost, std::chrono::milliseconds deadline,
                                              bool spin) {
  if (taken_.empty()) {
    if (spin && g_spinning.fetch_add(1, std::memory_order_relaxed) < SpinningWaitersAllowed()) {
      for (int left = kSpins; left > 0 && count_.load(std::memory_order_acquire) == 0; --left) {
        if (lost.load(std::memory_order_acquire) != 0) {
          break;
        }
        Relax();
      }
    }
    if (spin) {
      g_spinning.fetch_sub(1, std::memory_order_relaxed);
    }
    if (!Take(lost, deadline)) {
      return std::nullopt;
    }
  }
  Message message = std::move(taken_.front());
  taken_.pop_front();
  return message;
}

bool Endpoint::Mailbox::Take(const std::atomic<std::int32_t>& lost, std::chrono::milliseconds deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto ready = [&] { return !messages_.empty() || lost.load(std::memory_order_acquire) != 0; };
  if (deadline == kNoDeadline) {
    arrived_.wait(lock, ready);
  } else {
    arrived_.wait_for(lock, deadline, ready);
  }
  taken_.swap(messages_);
  count_.store(0, std::memory_order_release);
  return !taken_.empty();
}

void Endpoint::Mailbox::Wake() {
  { const std::lock_guard<std::mutex> lock(mutex_); }
  arrived_.notify_all();
}

bool Endpoint::Window::TryTake() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (credits_ == 0) {
    return false;
  }
  --credits_;
  return true;
}

bool Endpoint::Window::Take(const std::atomic<std::int32_t>& lost) {
  std::unique_lock<std::mutex> lock(mutex_);
  credited_.wait(lock, [&] { return credits_ > 0 || lost.load(std::memory_order_acquire) != 0; });
  if (lost.load(std::memory_order_acquire) != 0) {
    return false;
  }
  --credits_;
  return true;
}

void Endpoint::Window::Give(std::int64_t count) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    credits_ = std::min(credits_ + count, kEventWindow);
  }
  credited_.notify_all();
}

void Endpoint::Window::Wake() {
  { const std::lock_guard<std::mutex> lock(mutex_); }
  credited_.notify_all();
}

void Endpoint::Mailbox::Clear() {
  const std::lock_guard<std::mutex> lock(mutex_);
  messages_.clear();
  taken_.clear();
  count_.store(0, std::memory_order_release);
}

void Endpoint::Window::Refill() {
  const std::lock_guard<std::mutex> lock(mutex_);
  credits_ = kEventWindow;
}

void Endpoint::ReturnToSpares::operator()(Conversation* conversation) const noexcept {
  std::unique_ptr<Conversation> ended(conversation);
  const std::lock_guard<std::mutex> lock(endpoint->spares_mutex_);
  if (endpoint->spare_conversations_.size() < kSpareConversations) {
    endpoint->spare_conversations_.push_back(std::move(ended));
  }
}

Endpoint::PooledConversation Endpoint::TakeConversation(std::uint64_t id) {
  std::unique_ptr<Conversation> conversation;
  {
    const std::lock_guard<std::mutex> lock(spares_mutex_);
    if (!spare_conversations_.empty()) {
      conversation = std::move(spare_conversations_.back());
      spare_conversations_.pop_back();
    }
  }
  if (!conversation) {
    return PooledConversation(new Conversation(id, this), ReturnToSpares{this});
  }
  conversation->id = id;
  conversation->mailbox.Clear();
  conversation->window.Refill();
  conversation->stream_mark = 0;
  conversation->pending.clear();
  conversation->pending.shrink_to_fit();
  conversation->pending_events = 0;
  conversation->lend = 0;
  return PooledConversation(conversation.release(), ReturnToSpares{this});
}

Endpoint::Endpoint(std::unique_ptr<Channel> channel, Side side, Handler serve, LostHandler lost,
                   std::chrono::milliseconds deadline)
    : channel_(std::move(channel)),
      side_(side),
      deadline_(deadline),
      serve_(std::move(serve)),
      lost_handler_(std::move(lost)) {
  // So that handing a conversation back never allocates (it runs in a deleter).
  spare_conversations_.reserve(kSpareConversations);
}

void Endpoint::Start() {
  {
    const std::lock_guard<std::mutex> lock(pool_mutex_);
    reading_ = true;
    streaming_ = side_ == Side::kClient;
  }
  if (side_ == Side::kClient) {
    std::thread([self = shared_from_this()] { self->RunStream(); }).detach();
  }
  std::thread([self = shared_from_this()] {
    self->Lead();
    self->RunPoolThread();
  }).detach();
}

void Endpoint::RunStream() {
  t_streaming = this;
  std::int64_t delivered = 0;
  // It does not spin: it would take a waiting caller's turn to, and a burst of
  // events keeps its mailbox full anyway.
  while (std::optional<Message> event = stream_.Pop(lost_, kNoDeadline, false)) {
    DeliverEvent(*event);
    ++delivered;
    // Credits go back a batch at a time during a burst, and all of them once the
    // host has caught up: none stays here, so the broker's window is whole again
    // whenever nothing is in flight.
    ReturnCredits(kStreamConversation, delivered, stream_.Drained());
    // A waiter checks its mark, then sleeps under the lock: the count changes under it.
    {
      const std::lock_guard<std::mutex> lock(progress_mutex_);
      stream_delivered_.fetch_add(1, std::memory_order_release);
    }
    progressed_.notify_all();
  }
  t_streaming = nullptr;
  {
    const std::lock_guard<std::mutex> lock(pool_mutex_);
    streaming_ = false;
  }
  stream_ended_.notify_all();
  { const std::lock_guard<std::mutex> lock(progress_mutex_); }
  progressed_.notify_all();
}

void Endpoint::AwaitStreamDelivered(std::uint64_t mark) {
  if (t_streaming == this || stream_delivered_.load(std::memory_order_acquire) >= mark) {
    return;
  }
  std::unique_lock<std::mutex> lock(progress_mutex_);
  progressed_.wait(lock, [&] {
    if (stream_delivered_.load(std::memory_order_acquire) >= mark) {
      return true;
    }
    const std::lock_guard<std::mutex> pool(pool_mutex_);
    return !streaming_;
  });
}

void Endpoint::AwaitStream() {
  if (t_streaming == this) {
    return;
  }
  std::unique_lock<std::mutex> lock(pool_mutex_);
  stream_ended_.wait(lock, [this] { return !streaming_; });
}

void Endpoint::DeliverEvent(Message& event) {
  void* const outer = std::exchange(t_conversation, nullptr);
  // The broker fires an event after the calls that caused it were served; the
  // channel orders them, but it is no synchronisation the memory model (or a
  // thread sanitizer) knows of: this counter carries the order (see Serve()).
  served_.load(std::memory_order_acquire);
  serve_(event);
  served_.fetch_add(1, std::memory_order_release);
  t_conversation = outer;
}

void Endpoint::ReturnCredits(std::uint64_t conversation, std::int64_t& delivered, bool all) {
  if (delivered < kCreditBatch && !(all && delivered > 0)) {
    return;
  }
  Message credit;
  credit.kind = Kind::kCredit;
  credit.conversation = conversation;
  credit.ints.push_back(delivered);
  delivered = 0;
  Send(credit);
}

void Endpoint::RunPoolThread(bool counted) {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(pool_mutex_);
      if (!counted) {
        ++idle_;
      }
      counted = false;
      const bool reads = AwaitReading(lock);
      --idle_;
      if (!reads) {
        return;
      }
    }
    Lead();
  }
}

bool Endpoint::AwaitReading(std::unique_lock<std::mutex>& lock) {
  for (;;) {
    if (LostStatus() != 0) {
      return false;
    }
    if (!reading_) {
      reading_ = true;
      return true;
    }
    if (lent_ && !watching_) {
      if (Watch(lock)) {
        return true;
      }
      continue;
    }
    pool_changed_.wait(lock, [this] { return !reading_ || LostStatus() != 0 || (lent_ && !watching_); });
  }
}

bool Endpoint::Watch(std::unique_lock<std::mutex>& lock) {
  watching_ = true;
  bool took = false;
  for (;;) {
    const std::uint64_t seen = lends_;
    if (pool_changed_.wait_for(lock, kHandOnAfter, [this] { return !reading_ || LostStatus() != 0; })) {
      break;
    }
    if (lends_ == seen) {
      // The same lend all along: reading is taken from it (and stays taken, so
      // reading_ stays set); or none at all: the thread sleeps until the next.
      took = lent_;
      lent_ = false;
      break;
    }
  }
  watching_ = false;
  return took;
}

std::uint64_t Endpoint::LendReading() {
  bool start = false;
  bool wake = false;
  std::uint64_t lend = 0;
  {
    const std::lock_guard<std::mutex> lock(pool_mutex_);
    lent_ = true;
    lend = ++lends_;
    start = idle_ == 0;
    wake = !start && !watching_;
    idle_ += start ? 1 : 0;
  }
  if (start) {
    StartPoolThread();
  } else if (wake) {
    pool_changed_.notify_all();
  }
  return lend;
}

bool Endpoint::ReclaimReading(std::uint64_t lend) {
  const std::lock_guard<std::mutex> lock(pool_mutex_);
  const bool kept = lent_ && lends_ == lend;
  lent_ = lent_ && !kept;
  return kept;
}

void Endpoint::HandOnReading(std::uint64_t lend) {
  {
    const std::lock_guard<std::mutex> lock(pool_mutex_);
    if (!lent_ || lends_ != lend) {
      return;
    }
    lent_ = false;
    reading_ = false;
  }
  // An idle thread exists: LendReading() started one if there was none.
  pool_changed_.notify_all();
}

void Endpoint::StartPoolThread() {
  std::thread([self = shared_from_this()] { self->RunPoolThread(true); }).detach();
}

void Endpoint::Lead() {
  std::vector<std::uint8_t> body;
  while (LostStatus() == 0) {
    const Channel::ReadResult result = channel_->Read(body);
    if (result != Channel::ReadResult::kFrame) {
      const bool ended = result == Channel::ReadResult::kClosed || result == Channel::ReadResult::kFailed;
      Lose(ended ? LUMO_ERROR_ENGINE_LOST : LUMO_ERROR_PROTOCOL);
      return;
    }
    std::optional<Message> message = DecodeFrame(body.data(), body.size());
    if (!message || message->kind == Kind::kHello || message->kind == Kind::kWelcome) {
      Lose(LUMO_ERROR_PROTOCOL);
      return;
    }
    bool served = false;
    if (!Deliver(*message) && !Dispatch(*message, served)) {
      Lose(LUMO_ERROR_PROTOCOL);
      return;
    }
    if (served) {
      return;
    }
  }
}

bool Endpoint::Dispatch(Message& message, bool& served) {
  if (side_ == Side::kBroker && message.kind == Kind::kCredit) {
    Credit(message);
    return true;
  }
  if (side_ == Side::kClient && message.kind == Kind::kEvent && message.conversation == kStreamConversation) {
    ++stream_read_;
    stream_.Push(std::move(message));
    return true;
  }
  if (side_ != Side::kBroker || message.kind != Kind::kCall || !OpenedByPeer(message.conversation)) {
    return false;
  }
  const PooledConversation opened = TakeConversation(message.conversation);
  Bind(*opened);
  opened->lend = LendReading();
  Serve(*opened, message);
  Unbind(*opened);
  served = !ReclaimReading(opened->lend);
  return true;
}

void Endpoint::Credit(const Message& credit) {
  if (credit.conversation == kStreamConversation) {
    stream_window_.Give(credit.ints[0]);
    return;
  }
  // A conversation that has ended has no window left to credit.
  const std::lock_guard<std::mutex> lock(conversations_mutex_);
  const auto found = conversations_.find(credit.conversation);
  if (found != conversations_.end()) {
    found->second->window.Give(credit.ints[0]);
  }
}

bool Endpoint::Deliver(Message& message) {
  // Only the client waits for the peer's messages; a broker's conversations
  // take Credits only (Credit()).
  if (side_ != Side::kClient) {
    return false;
  }
  // Under the lock, so that the waiter cannot leave while its message goes in.
  const std::lock_guard<std::mutex> lock(conversations_mutex_);
  const auto found = conversations_.find(message.conversation);
  if (found == conversations_.end()) {
    return false;
  }
  found->second->stream_mark = stream_read_;
  found->second->mailbox.Push(std::move(message));
  return true;
}

void Endpoint::Serve(Conversation& conversation, Message& request) {
  void* const outer = std::exchange(t_conversation, &conversation);
  // The peer sends a request only after the answers it waited for: its host's
  // calls follow each other although threads of the pool serve them. The channel
  // orders them, but it is no synchronisation the memory model (or a thread
  // sanitizer) knows of; this counter carries the order between the threads.
  served_.load(std::memory_order_acquire);
  Message answer = serve_(request);
  served_.fetch_add(1, std::memory_order_release);
  answer.kind = Kind::kAnswer;
  answer.code = request.code;
  answer.conversation = conversation.id;
  if (SendAfterPending(conversation, answer) == Sent::kTooLarge) {
    // An answer the channel cannot carry (a list or a text out) is refused, and
    // the peer's call returns that status.
    Message refused = FailedAnswer(request.code, LUMO_ERROR_TOO_LARGE);
    refused.conversation = conversation.id;
    Send(refused);
  }
  t_conversation = outer;
}

std::optional<Message> Endpoint::Request(Message request, std::int32_t& failure, bool afterStream) {
  auto* current = static_cast<Conversation*>(t_conversation);
  PooledConversation own;
  if (current == nullptr || current->owner != this) {
    own = TakeConversation(NewConversationId());
    current = own.get();
    Bind(*current);
  }
  void* const outer = std::exchange(t_conversation, current);
  std::optional<Message> answer;
  request.conversation = current->id;
  failure = LUMO_OK;
  // After a failed write the wait ends as soon as the reading thread sees the end
  // of the stream too; so nothing returns before the loss is known.
  if (LostStatus() == 0 && Send(request) == Sent::kTooLarge) {
    failure = LUMO_ERROR_TOO_LARGE;
  } else if (LostStatus() == 0) {
    std::int64_t delivered = 0;
    while (std::optional<Message> incoming = current->mailbox.Pop(lost_, deadline_)) {
      if (incoming->kind == Kind::kAnswer) {
        answer = std::move(incoming);
        break;
      }
      if (incoming->kind != Kind::kEvent) {
        Lose(LUMO_ERROR_PROTOCOL);
        break;
      }
      // Once the channel has ended, a call delivers no more of its events and
      // is lost, as it would be had it still waited for them.
      if (LostStatus() != 0) {
        break;
      }
      DeliverEvent(*incoming);
      if (LostStatus() != 0) {
        break;
      }
      ++delivered;
      ReturnCredits(current->id, delivered, false);
    }
    if (!answer && LostStatus() == 0) {
      failure = LUMO_ERROR_ENGINE_HUNG;
      Lose(LUMO_ERROR_ENGINE_HUNG);
    }
  }
  t_conversation = outer;
  if (own) {
    Unbind(*own);
  }
  if (answer && afterStream) {
    AwaitStreamDelivered(current->stream_mark);
  }
  if (answer && answer->code != request.code) {
    Lose(LUMO_ERROR_PROTOCOL);
    answer.reset();
  }
  if (!answer && failure == LUMO_OK) {
    // Another call's deadline ended the channel: for this one the peer is lost.
    failure = LostStatus() == LUMO_ERROR_ENGINE_HUNG ? LUMO_ERROR_ENGINE_LOST : LostStatus();
  }
  return answer;
}

Endpoint::Sent Endpoint::Send(const Message& message) {
  if (FrameBytesBound(message) > kMaxFrameBytes) {
    return Sent::kTooLarge;
  }
  return channel_->Write(EncodeFrame(message)) ? Sent::kSent : Sent::kFailed;
}

void Endpoint::Bind(Conversation& conversation) {
  const std::lock_guard<std::mutex> lock(conversations_mutex_);
  conversations_[conversation.id] = &conversation;
}

void Endpoint::Unbind(const Conversation& conversation) {
  const std::lock_guard<std::mutex> lock(conversations_mutex_);
  conversations_.erase(conversation.id);
}

void Endpoint::Lose(std::int32_t status) {
  std::int32_t up = 0;
  if (!lost_.compare_exchange_strong(up, status, std::memory_order_acq_rel)) {
    return;
  }
  channel_->Shut();
  // The stream's thread delivers what it has and ends, whatever the handler does.
  stream_.Wake();
  // Before any waiter returns, so that what the handler keeps (the client's
  // detail of the loss) is there for each of them.
  lost_handler_(status);
  {
    const std::lock_guard<std::mutex> lock(conversations_mutex_);
    for (auto& [id, conversation] : conversations_) {
      conversation->mailbox.Wake();
      conversation->window.Wake();
    }
  }
  stream_window_.Wake();
  { const std::lock_guard<std::mutex> lock(pool_mutex_); }
  pool_changed_.notify_all();
}

bool Endpoint::Stream(Message event) {
  auto* const current = static_cast<Conversation*>(t_conversation);
  const bool inCall = current != nullptr && current->owner == this;
  event.kind = Kind::kEvent;
  event.conversation = inCall ? current->id : kStreamConversation;
  Window& window = inCall ? current->window : stream_window_;
  if (FrameBytesBound(event) > kMaxFrameBytes) {
    return false;
  }
  if (!window.TryTake()) {
    // The Credits that end the wait come through the channel: someone reads it.
    if (inCall) {
      HandOnReading(current->lend);
    }
    if (!window.Take(lost_)) {
      return false;
    }
  }
  if (!inCall) {
    return channel_->Write(EncodeFrame(event));
  }
  const std::vector<std::uint8_t> frame = EncodeFrame(event);
  current->pending.insert(current->pending.end(), frame.begin(), frame.end());
  // Taken credits exceed the unwritten events by far, so that the window never
  // waits for events still here.
  const bool few = ++current->pending_events < kEventsPerWrite && current->pending.size() < kPendingBytes;
  return few || Flush(*current);
}

bool Endpoint::Flush(Conversation& conversation) {
  const bool written = conversation.pending.empty() || channel_->Write(conversation.pending);
  conversation.pending.clear();
  conversation.pending_events = 0;
  return written;
}

Endpoint::Sent Endpoint::SendAfterPending(Conversation& conversation, const Message& answer) {
  if (FrameBytesBound(answer) > kMaxFrameBytes) {
    Flush(conversation);
    return Sent::kTooLarge;
  }
  const std::vector<std::uint8_t> frame = EncodeFrame(answer);
  conversation.pending.insert(conversation.pending.end(), frame.begin(), frame.end());
  return Flush(conversation) ? Sent::kSent : Sent::kFailed;
}

std::uint64_t Endpoint::NewConversationId() {
  const std::uint64_t id = next_id_.fetch_add(1, std::memory_order_relaxed);
  return side_ == Side::kBroker ? (id | kBrokerConversation) : (id & ~kBrokerConversation);
}

bool Endpoint::OpenedByPeer(std::uint64_t id) const {
  const bool byBroker = (id & kBrokerConversation) != 0;
  return side_ == Side::kClient ? byBroker : !byBroker;
}

}  // namespace tessaro::lumo::remote
