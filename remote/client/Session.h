// Session: one broker and the channel to it, behind one lumo_media handle of the
// client library. The host's listener lives here, in the client's process: the
// broker streams every event, and the session hands it to the current table
// under the same rules as in process: a call's own event on the thread that
// called, an engine thread's on the endpoint's stream thread.
//
// A lost session frees its channel, its queue and its threads as soon as the
// callbacks running then have returned; the Session itself stays, small, so that
// its handle answers how it was lost.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "capi/TableListener.h"
#include "capi/lumo_media_c.h"
#include "remote/Channel.h"
#include "remote/Endpoint.h"
#include "remote/Message.h"
#include "remote/client/BrokerProcess.h"

namespace tessaro::lumo::remote::client {

class Session {
 public:
  // How long a started broker may take to answer the handshake. Generous: under
  // wine a broker process takes a second or more to start.
  static constexpr std::chrono::seconds kWelcomeWait{10};
  // How long a call waits for the broker's answer unless LUMO_BROKER_CALL_DEADLINE_MS
  // says otherwise when the session starts: far above any call of the engine's
  // (engine creation under wine takes a few seconds), short enough that a host
  // sees a hung engine as a failure and not as a frozen application.
  static constexpr std::chrono::milliseconds kDefaultCallDeadline{15000};
  static constexpr const char* kCallDeadlineVariable = "LUMO_BROKER_CALL_DEADLINE_MS";

  // The current session, started (broker, handshake, manager) when there is none
  // or the last one was lost; LUMO_OK or why it could not start, with the detail
  // set on this thread. Sessions are never freed: their handles stay valid,
  // answering the status they were lost with.
  static lumo_status Open(Session*& session);
  // The last session opened, or none.
  static Session* Latest();

  // The broker's answer to `operation`; nothing when none came, and `failure`
  // says why (Endpoint::Request).
  std::optional<Message> Call(lumo_status& failure, Operation operation, std::vector<std::int64_t> ints,
                              std::vector<TextArgument> texts = {});
  // LUMO_OK while the broker serves, else what every call answers from now on.
  lumo_status Lost() const;
  // Sets this thread's detail for `failure`, a status of Call or Lost; returns it.
  lumo_status Explain(lumo_status failure) const;
  // The status the broker answered; a failure sets this thread's detail to the
  // broker's own, named as the broker's.
  lumo_status Explain(const Message& answer) const;
  // Ends the session as broken by the broker (an answer against the protocol).
  void Break();

  // lumo_set_listener, kept here with the same holder as in process, queued
  // delivery included. Once lost: NULL clears (LUMO_OK), a table is refused.
  lumo_status SetListener(const lumo_event_table* table, void* user);
  // lumo_dispatch_events and lumo_get_event_handle; LUMO_ERROR_ENGINE_LOST once lost.
  lumo_status DispatchEvents(std::int32_t max_events, std::int32_t timeout_ms, lumo_dispatch_counts* counts);
  lumo_status GetEventHandle(lumo_event_handle* handle);

 private:
  Session() = default;
  lumo_status Start(std::string& cause);
  // Hello out, the broker's Welcome in: LUMO_OK, LUMO_ERROR_PROTOCOL for a broker
  // of another version or a malformed answer, LUMO_ERROR_BROKER_START for one that
  // ended or did not answer within kWelcomeWait (then ended here).
  lumo_status Handshake(std::string& cause);
  // The Welcome's frame; nothing when the broker did not answer in time.
  std::optional<Channel::ReadResult> ReadWelcome(std::vector<std::uint8_t>& body);
  // Serves one Event of the broker: to the current table, if any.
  Message Deliver(Message& event);
  // On the thread that saw the loss: ends the broker and keeps the detail; then,
  // on a thread of its own, tells the table and frees the rest (Release).
  void OnLost(std::int32_t status);
  void Release();
  // How the session was lost; waits for OnLost to know it. Only once lost.
  std::string LossDetail() const;
  std::shared_ptr<Endpoint> EndpointOf() const;
  std::shared_ptr<capi::ListenerHolder> HolderOf() const;
  capi::ListenerHolder::Registration Registration();

  std::string path_;
  BrokerProcess process_;
  std::unique_ptr<Channel> channel_;  // until the endpoint takes it
  std::chrono::milliseconds deadline_ = kDefaultCallDeadline;
  std::atomic<std::int32_t> lost_{LUMO_OK};

  mutable std::mutex parts_mutex_;
  std::shared_ptr<Endpoint> endpoint_;
  std::shared_ptr<capi::ListenerHolder> holder_ = std::make_shared<capi::ListenerHolder>();
  std::weak_ptr<RtcMediaEventListener> listener_;  // as the manager holds it
  std::string loss_;                               // how the session was lost, once it is
  mutable std::condition_variable loss_known_;
};

}  // namespace tessaro::lumo::remote::client
