#include "remote/client/Session.h"

#include <condition_variable>
#include <thread>
#include <utility>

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

}  // namespace

lumo_status Session::Open(Session*& session) {
  const std::lock_guard<std::mutex> lock(g_sessions_mutex);
  if (g_latest != nullptr && g_latest->Lost() == LUMO_OK) {
    session = g_latest;
    return LUMO_OK;
  }
  std::unique_ptr<Session> started(new Session());
  const lumo_status status = started->Start();
  if (status != LUMO_OK) {
    // A session whose endpoint started has threads that hold it: keep it.
    if (started->endpoint_ != nullptr) {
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
  return g_latest;
}

lumo_status Session::Start() {
  lumo_status status = StartBroker(BrokerPath(), process_, channel_);
  if (status == LUMO_OK) {
    status = Handshake();
  }
  if (status != LUMO_OK) {
    EndBroker(process_);
    return status;
  }
  endpoint_ = std::make_unique<Endpoint>(
      *channel_, Endpoint::Side::kClient, [this](Message& event) { return Deliver(event); },
      [this](std::int32_t lost) { OnLost(lost); });
  endpoint_->Start();
  const std::optional<Message> created = Call(Operation::kCreateInstance, {});
  return created ? created->status : Lost();
}

lumo_status Session::Handshake() {
  Message hello;
  hello.kind = Kind::kHello;
  hello.version = kProtocolVersion;
  if (!channel_->Write(EncodeFrame(hello))) {
    return LUMO_ERROR_BROKER_START;
  }
  std::vector<std::uint8_t> body;
  const std::optional<Channel::ReadResult> read = ReadWelcome(body);
  if (!read || read == Channel::ReadResult::kClosed || read == Channel::ReadResult::kFailed) {
    return LUMO_ERROR_BROKER_START;
  }
  const std::optional<Message> welcome =
      read == Channel::ReadResult::kFrame ? DecodeFrame(body.data(), body.size()) : std::nullopt;
  if (!welcome || welcome->kind != Kind::kWelcome || welcome->version != kProtocolVersion) {
    return LUMO_ERROR_PROTOCOL;
  }
  return LUMO_OK;
}

std::optional<Channel::ReadResult> Session::ReadWelcome(std::vector<std::uint8_t>& body) {
  // A watch ends a broker that has not answered within kWelcomeWait, which ends
  // the read: its end of the channel closes with it.
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  bool expired = false;
  std::thread watch([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (!answered.wait_for(lock, kWelcomeWait, [&] { return done; })) {
      expired = true;
      KillBroker(process_);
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

std::optional<Message> Session::Call(Operation operation, std::vector<std::int64_t> ints,
                                     std::vector<TextArgument> texts) {
  Message call;
  call.kind = Kind::kCall;
  call.code = static_cast<std::uint16_t>(operation);
  call.ints = std::move(ints);
  call.texts = std::move(texts);
  return endpoint_->Request(std::move(call));
}

lumo_status Session::SetListener(const lumo_event_table* table, void* user) {
  return capi::SetTable(
      holder_,
      [this](const std::shared_ptr<RtcMediaEventListener>& current) {
        const std::lock_guard<std::mutex> lock(listener_mutex_);
        listener_ = current;
      },
      table, user);
}

std::shared_ptr<RtcMediaEventListener> Session::CurrentListener() {
  const std::lock_guard<std::mutex> lock(listener_mutex_);
  return listener_.lock();
}

Message Session::Deliver(Message& event) {
  // As the manager's relays: an exception (memory, or the host's callback in
  // C++) drops this one event.
  try {
    if (const std::shared_ptr<RtcMediaEventListener> listener = CurrentListener()) {
      DeliverEvent(event, *listener);
    }
  } catch (...) {
  }
  return Message{};
}

void Session::OnLost(std::int32_t status) {
  EndBroker(process_);
  if (const std::shared_ptr<capi::TableListener> table = holder_.Current()) {
    table->OnEngineLost(status);
  }
}

}  // namespace tessaro::lumo::remote::client
