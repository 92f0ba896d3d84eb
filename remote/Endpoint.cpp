#include "remote/Endpoint.h"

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

// Conversations opened by the broker carry this bit; the client's do not.
constexpr std::uint64_t kBrokerConversation = std::uint64_t{1} << 63;

// The conversation the calling thread is in, if any.
thread_local void* t_conversation = nullptr;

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

constexpr int kSpins = 4000;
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

std::optional<Message> Endpoint::Mailbox::Pop(const std::atomic<std::int32_t>& lost,
                                              std::chrono::milliseconds deadline) {
  if (g_spinning.fetch_add(1, std::memory_order_relaxed) < SpinningWaitersAllowed()) {
    for (int spin = kSpins; spin > 0 && count_.load(std::memory_order_acquire) == 0; --spin) {
      if (lost.load(std::memory_order_acquire) != 0) {
        break;
      }
      Relax();
    }
  }
  g_spinning.fetch_sub(1, std::memory_order_relaxed);
  std::unique_lock<std::mutex> lock(mutex_);
  const auto ready = [&] { return !messages_.empty() || lost.load(std::memory_order_acquire) != 0; };
  if (deadline == kNoDeadline) {
    arrived_.wait(lock, ready);
  } else {
    arrived_.wait_for(lock, deadline, ready);
  }
  if (messages_.empty()) {
    return std::nullopt;
  }
  Message message = std::move(messages_.front());
  messages_.pop_front();
  count_.store(messages_.size(), std::memory_order_release);
  return message;
}

void Endpoint::Mailbox::Wake() {
  { const std::lock_guard<std::mutex> lock(mutex_); }
  arrived_.notify_all();
}

Endpoint::Endpoint(std::unique_ptr<Channel> channel, Side side, Handler serve, LostHandler lost,
                   std::chrono::milliseconds deadline)
    : channel_(std::move(channel)),
      side_(side),
      deadline_(deadline),
      serve_(std::move(serve)),
      lost_handler_(std::move(lost)) {}

void Endpoint::Start() {
  {
    const std::lock_guard<std::mutex> lock(pool_mutex_);
    reading_ = true;
  }
  std::thread([self = shared_from_this()] {
    self->Lead();
    self->RunPoolThread();
  }).detach();
}

void Endpoint::RunPoolThread() {
  while (LostStatus() == 0) {
    {
      std::unique_lock<std::mutex> lock(pool_mutex_);
      ++idle_;
      pool_changed_.wait(lock, [this] { return !reading_ || LostStatus() != 0; });
      --idle_;
      if (LostStatus() != 0) {
        return;
      }
      reading_ = true;
    }
    Lead();
  }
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
    if (Deliver(*message)) {
      continue;
    }
    const Kind peerRequest = side_ == Side::kClient ? Kind::kEvent : Kind::kCall;
    if (message->kind != peerRequest || !OpenedByPeer(message->conversation)) {
      Lose(LUMO_ERROR_PROTOCOL);
      return;
    }
    Conversation opened(message->conversation, this);
    Bind(opened);
    HandOnReading();
    Serve(opened, *message);
    Unbind(opened);
    return;
  }
}

bool Endpoint::Deliver(Message& message) {
  // Under the lock, so that the waiter cannot leave while its message goes in.
  const std::lock_guard<std::mutex> lock(conversations_mutex_);
  const auto found = conversations_.find(message.conversation);
  if (found == conversations_.end()) {
    return false;
  }
  found->second->mailbox.Push(std::move(message));
  return true;
}

void Endpoint::HandOnReading() {
  bool start = false;
  {
    const std::lock_guard<std::mutex> lock(pool_mutex_);
    reading_ = false;
    start = idle_ == 0;
  }
  if (start) {
    std::thread([self = shared_from_this()] { self->RunPoolThread(); }).detach();
  } else {
    pool_changed_.notify_one();
  }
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
  answer.kind = request.kind == Kind::kCall ? Kind::kAnswer : Kind::kEventDone;
  answer.code = request.code;
  answer.conversation = conversation.id;
  if (Send(answer) == Sent::kTooLarge) {
    // An answer the channel cannot carry (a list or a text out) is refused, and
    // the peer's call returns that status.
    Message refused = FailedAnswer(request.code, LUMO_ERROR_TOO_LARGE);
    refused.conversation = conversation.id;
    Send(refused);
  }
  t_conversation = outer;
}

std::optional<Message> Endpoint::Request(Message request, std::int32_t& failure) {
  auto* current = static_cast<Conversation*>(t_conversation);
  std::optional<Conversation> own;
  if (current == nullptr || current->owner != this) {
    own.emplace(NewConversationId(), this);
    current = &*own;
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
    const Kind expected = request.kind == Kind::kCall ? Kind::kAnswer : Kind::kEventDone;
    while (std::optional<Message> incoming = current->mailbox.Pop(lost_, deadline_)) {
      if (incoming->kind == expected) {
        answer = std::move(incoming);
        break;
      }
      if (!IsRequest(incoming->kind)) {
        Lose(LUMO_ERROR_PROTOCOL);
        break;
      }
      Serve(*current, *incoming);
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
  // Before any waiter returns, so that what the handler keeps (the client's
  // detail of the loss) is there for each of them.
  lost_handler_(status);
  {
    const std::lock_guard<std::mutex> lock(conversations_mutex_);
    for (auto& [id, conversation] : conversations_) {
      conversation->mailbox.Wake();
    }
  }
  { const std::lock_guard<std::mutex> lock(pool_mutex_); }
  pool_changed_.notify_all();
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
