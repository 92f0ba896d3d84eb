#include "remote/client/Session.h"

#include <condition_variable>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "capi/ErrorDetail.h"
#include "capi/ListenerCalls.h"
#include "remote/client/EventDelivery.h"

namespace tessaro::lumo::remote::client {
namespace {

std::mutex g_sessions_mutex;
Session* g_latest = nullptr;  // under g_sessions_mutex
// Every session whose threads started, under g_sessions_mutex: never freed, as
// their handles stay valid and their threads hold them.
std::vector<Session*>& KeptSessions() {
  static auto* const kept = new std::vector<Session*>();
  return *kept;
}

// How long a broker whose channel closed may take to exit by itself, so that its
// own exit status names the cause, before it is ended.
constexpr std::chrono::milliseconds kExitGrace{2000};
constexpr std::chrono::milliseconds kNoGrace{0};

constexpr long long kLongestCallDeadline = 24LL * 60 * 60 * 1000;

// The call deadline the environment asks for, else the default;
// LUMO_ERROR_INVALID_ARGUMENT with `cause` for a value that is no deadline.
lumo_status ReadCallDeadline(std::chrono::milliseconds& deadline, std::string& cause) {
  const char* const value = std::getenv(Session::kCallDeadlineVariable);
  if (value == nullptr || *value == '\0') {
    deadline = Session::kDefaultCallDeadline;
    return LUMO_OK;
  }
  char* end = nullptr;
  const long long milliseconds = std::strtoll(value, &end, 10);
  if (*end != '\0' || milliseconds < 1 || milliseconds > kLongestCallDeadline) {
    cause = std::string(Session::kCallDeadlineVariable) + "=" + value +
            ": wanted a whole number of milliseconds from 1 to " + std::to_string(kLongestCallDeadline);
    return LUMO_ERROR_INVALID_ARGUMENT;
  }
  deadline = std::chrono::milliseconds(milliseconds);
  return LUMO_OK;
}

// "the broker answered <status's name>: <the broker's detail>".
std::string Answered(const Message& answer) {
  const std::string_view text = lumo_status_text(answer.status);
  const std::size_t colon = text.find(':');
  const std::string name =
      colon != std::string_view::npos ? std::string(text.substr(0, colon)) : "status " + std::to_string(answer.status);
  return "the broker answered " + name + (answer.detail.empty() ? "; it gave no detail" : ": " + answer.detail);
}

}  // namespace

lumo_status Session::Open(Session*& session) {
  const std::lock_guard<std::mutex> lock(g_sessions_mutex);
  if (g_latest != nullptr && g_latest->Lost() == LUMO_OK) {
    session = g_latest;
    return LUMO_OK;
  }
  std::unique_ptr<Session> started(new Session());
  std::string cause;
  const lumo_status status = started->Start(cause);
  if (status != LUMO_OK) {
    capi::SetErrorDetail(cause);
    // A session whose endpoint started has threads that hold it: keep it.
    if (started->EndpointOf() != nullptr || started->lost_.load() != LUMO_OK) {
      KeptSessions().push_back(started.release());
    }
    return status;
  }
  KeptSessions().push_back(started.get());
  g_latest = started.release();
  session = g_latest;
  return LUMO_OK;
}

Session* Session::Latest() {
  const std::lock_guard<std::mutex> lock(g_sessions_mutex);
  // May be a lost session, or nullptr before the first successful Open.
  return g_latest;
}

lumo_status Session::Start(std::string& cause) {
  lumo_status status = ReadCallDeadline(deadline_, cause);
  if (status != LUMO_OK) {
    return status;
  }
  path_ = BrokerPath();
  status = StartBroker(path_, process_, channel_, cause);
  if (status == LUMO_OK) {
    status = Handshake(cause);
  }
  if (status != LUMO_OK) {
    EndBroker(process_);
    return status;
  }
  const auto endpoint = std::make_shared<Endpoint>(
      std::move(channel_), Endpoint::Side::kClient, [this](Message& event) { return Deliver(event); },
      [this](std::int32_t lost) { OnLost(lost); }, deadline_);
  {
    const std::lock_guard<std::mutex> lock(parts_mutex_);
    endpoint_ = endpoint;
  }
  endpoint->Start();
  lumo_status failure = LUMO_OK;
  const std::optional<Message> created = Call(failure, Operation::kCreateInstance, {});
  if (!created) {
    cause = LossDetail();
    return failure;
  }
  if (created->status != LUMO_OK) {
    cause = Answered(*created) + " (broker " + path_ + ")";
    // Nobody will call on this session: end its channel now, on this thread, and
    // with it the broker (which exits at its channel's end, or is ended after the
    // grace) and the threads.
    endpoint->Close(LUMO_ERROR_ENGINE_LOST);
  }
  return created->status;
}

lumo_status Session::Handshake(std::string& cause) {
  Message hello;
  hello.kind = Kind::kHello;
  hello.version = kProtocolVersion;
  std::vector<std::uint8_t> body;
  const std::optional<Channel::ReadResult> read =
      channel_->Write(EncodeFrame(hello)) ? ReadWelcome(body) : Channel::ReadResult::kClosed;
  if (!read) {
    cause = path_ + " did not answer the handshake within " + std::to_string(kWelcomeWait.count()) + " s; it was ended";
    return LUMO_ERROR_BROKER_START;
  }
  if (read == Channel::ReadResult::kClosed || read == Channel::ReadResult::kFailed) {
    cause = path_ + " " + EndBroker(process_, kExitGrace) + " before it answered the handshake";
    return LUMO_ERROR_BROKER_START;
  }
  const std::optional<Message> welcome =
      read == Channel::ReadResult::kFrame ? DecodeFrame(body.data(), body.size()) : std::nullopt;
  if (!welcome || welcome->kind != Kind::kWelcome) {
    cause = path_ + " answered the handshake with a malformed, truncated or oversized message";
    return LUMO_ERROR_PROTOCOL;
  }
  if (welcome->version != kProtocolVersion) {
    cause = path_ + " speaks protocol version " + std::to_string(welcome->version) + ", this library version " +
            std::to_string(kProtocolVersion);
    return LUMO_ERROR_PROTOCOL;
  }
  return LUMO_OK;
}

std::optional<Channel::ReadResult> Session::ReadWelcome(std::vector<std::uint8_t>& body) {
  // A watch ends a broker that has not answered within kWelcomeWait, and shuts
  // this end of the channel, which ends the read even while a child of the
  // broker still holds the other end.
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  bool expired = false;
  std::thread watch([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (!answered.wait_for(lock, kWelcomeWait, [&] { return done; })) {
      expired = true;
      KillBroker(process_);
      channel_->Shut();
    }
  });
  const Channel::ReadResult read = channel_->Read(body);
  {
    const std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  answered.notify_one();
  watch.join();
  return expired ? std::nullopt : std::optional<Channel::ReadResult>(read);
}

std::optional<Message> Session::Call(lumo_status& failure, Operation operation, std::vector<std::int64_t> ints,
                                     std::vector<TextArgument> texts) {
  const std::shared_ptr<Endpoint> endpoint = EndpointOf();
  if (endpoint == nullptr) {
    failure = Lost();
    return std::nullopt;
  }
  Message call;
  call.kind = Kind::kCall;
  call.code = static_cast<std::uint16_t>(operation);
  call.ints = std::move(ints);
  call.texts = std::move(texts);
  // The test kit's stop of the engine threads delivers what they queued before it
  // returns, in process: through the broker, their events too.
  return endpoint->Request(std::move(call), failure, operation == Operation::kSimStopEngineThreads);
}

lumo_status Session::Lost() const {
  std::int32_t lost = lost_.load(std::memory_order_acquire);
  if (lost == LUMO_OK) {
    // Set before OnLost runs: a call may have seen it already.
    const std::shared_ptr<Endpoint> endpoint = EndpointOf();
    lost = endpoint != nullptr ? endpoint->LostStatus() : LUMO_OK;
  }
  // The call that met the deadline returns LUMO_ERROR_ENGINE_HUNG; every later one
  // finds the broker ended.
  return lost == LUMO_ERROR_ENGINE_HUNG ? LUMO_ERROR_ENGINE_LOST : lost;
}

lumo_status Session::Explain(lumo_status failure) const {
  if (failure == LUMO_ERROR_TOO_LARGE) {
    capi::SetErrorDetail(
        "the call's texts or list exceed what the broker's channel carries: " + std::to_string(kMaxFrameBytes >> 20) +
        " MiB in all, counting " + std::to_string(kFrameBytesPerText) + " bytes more for each text");
  } else if (failure == LUMO_ERROR_ENGINE_LOST || failure == LUMO_ERROR_ENGINE_HUNG || failure == LUMO_ERROR_PROTOCOL) {
    capi::SetErrorDetail(LossDetail());
  }
  return failure;
}

lumo_status Session::Explain(const Message& answer) const {
  const lumo_status status = answer.status;
  if (status == LUMO_ERROR_TOO_LARGE) {
    return Explain(status);  // the limit is the channel's, which this side knows
  }
  if (status < 0) {
    capi::SetErrorDetail(Answered(answer));
  }
  return status;
}

std::string Session::LossDetail() const {
  // A call may see the channel ended while the thread that ended it is still
  // ending the broker (OnLost), which then sets the detail.
  std::unique_lock<std::mutex> lock(parts_mutex_);
  loss_known_.wait(lock, [this] { return !loss_.empty(); });
  return loss_;
}

void Session::Break() {
  if (const std::shared_ptr<Endpoint> endpoint = EndpointOf()) {
    endpoint->Close(LUMO_ERROR_PROTOCOL);
  }
}

std::shared_ptr<Endpoint> Session::EndpointOf() const {
  const std::lock_guard<std::mutex> lock(parts_mutex_);
  return endpoint_;
}

std::shared_ptr<capi::ListenerHolder> Session::HolderOf() const {
  const std::lock_guard<std::mutex> lock(parts_mutex_);
  return holder_;
}

capi::ListenerHolder::Registration Session::Registration() {
  return [this](const std::shared_ptr<RtcMediaEventListener>& current) {
    const std::lock_guard<std::mutex> lock(parts_mutex_);
    listener_ = current;
  };
}

lumo_status Session::SetListener(const lumo_event_table* table, void* user) {
  const std::shared_ptr<capi::ListenerHolder> holder = HolderOf();
  if (holder == nullptr) {
    return table == nullptr ? LUMO_OK : Explain(Lost());
  }
  if (table != nullptr && Lost() != LUMO_OK) {
    return Explain(Lost());
  }
  return capi::SetTable(*holder, Registration(), table, user);
}

lumo_status Session::DispatchEvents(std::int32_t max_events, std::int32_t timeout_ms, lumo_dispatch_counts* counts) {
  const std::shared_ptr<capi::ListenerHolder> holder = HolderOf();
  if (holder == nullptr || Lost() != LUMO_OK) {
    return Explain(LUMO_ERROR_ENGINE_LOST);
  }
  return capi::DispatchEvents(*holder, max_events, timeout_ms, counts);
}

lumo_status Session::GetEventHandle(lumo_event_handle* handle) {
  const std::shared_ptr<capi::ListenerHolder> holder = HolderOf();
  if (holder == nullptr || Lost() != LUMO_OK) {
    return Explain(LUMO_ERROR_ENGINE_LOST);
  }
  return capi::GetEventHandle(*holder, handle);
}

Message Session::Deliver(Message& event) {
  // The holder too, whose queue the listener may be.
  std::shared_ptr<capi::ListenerHolder> holder;
  std::shared_ptr<RtcMediaEventListener> listener;
  {
    const std::lock_guard<std::mutex> lock(parts_mutex_);
    holder = holder_;
    listener = listener_.lock();
  }
  // As the manager's relays: an exception (memory, or the host's callback in
  // C++) drops this one event.
  try {
    if (listener != nullptr) {
      DeliverEvent(event, *listener);
    }
  } catch (...) {
  }
  return Message{};
}

void Session::OnLost(std::int32_t status) {
  lost_.store(status, std::memory_order_release);
  const std::string who = "the broker (" + path_ + ", process " + std::to_string(ProcessIdOf(process_)) + ")";
  // A broker that closed the channel by itself usually exits: its own status is
  // the cause. One that missed a deadline or broke the protocol is ended at once.
  const std::string ended = EndBroker(process_, status == LUMO_ERROR_ENGINE_LOST ? kExitGrace : kNoGrace);
  std::string loss;
  if (status == LUMO_ERROR_ENGINE_HUNG) {
    loss = who + " did not answer a call within the deadline of " + std::to_string(deadline_.count()) +
           " ms; it was ended";
  } else if (status == LUMO_ERROR_PROTOCOL) {
    loss = who + " sent a message against the protocol; it was ended";
  } else {
    loss = who + " " + ended;
  }
  {
    const std::lock_guard<std::mutex> lock(parts_mutex_);
    loss_ = std::move(loss);
  }
  loss_known_.notify_all();
  // The table hears of it on a thread of the library's own, never inside one of
  // its callbacks, so that clearing it below waits for them all.
  try {
    std::thread([this] { Release(); }).detach();
  } catch (...) {
    Release();
  }
}

void Session::Release() {
  // Every stream event received before the loss reaches the table before it
  // hears of the loss.
  if (const std::shared_ptr<Endpoint> endpoint = EndpointOf()) {
    endpoint->AwaitStream();
  }
  if (const std::shared_ptr<capi::ListenerHolder> holder = HolderOf()) {
    if (const std::shared_ptr<capi::TableListener> table = holder->Current()) {
      table->OnEngineLost(lost_.load(std::memory_order_acquire));
    }
    try {
      capi::SetTable(*holder, Registration(), nullptr, nullptr);
    } catch (...) {
    }
  }
  std::shared_ptr<Endpoint> endpoint;
  std::shared_ptr<capi::ListenerHolder> holder;
  {
    const std::lock_guard<std::mutex> lock(parts_mutex_);
    endpoint = std::move(endpoint_);
    holder = std::move(holder_);
    listener_.reset();
  }
}

}  // namespace tessaro::lumo::remote::client
