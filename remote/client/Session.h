// Session: one broker and the channel to it, behind one lumo_media handle of the
// client library. The host's listener lives here, in the client's process: the
// broker streams every event, and the session hands it to the current table on
// the thread that waits for it, under the same rules as in process.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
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

  // The current session, started (broker, handshake, manager) when there is none
  // or the last one was lost; LUMO_OK or why it could not start. Sessions are
  // never freed: their handles stay valid, answering the status they were lost
  // with.
  static lumo_status Open(Session*& session);
  // The last session opened, or none.
  static Session* Latest();

  // The broker's answer to `operation`, or nothing when the session is lost.
  std::optional<Message> Call(Operation operation, std::vector<std::int64_t> ints,
                              std::vector<TextArgument> texts = {});
  // LUMO_OK while the broker serves, else what every call answers.
  lumo_status Lost() const { return endpoint_ ? endpoint_->LostStatus() : LUMO_ERROR_BROKER_START; }
  // Ends the session as broken by the broker (an answer against the protocol).
  void Break() { endpoint_->Close(LUMO_ERROR_PROTOCOL); }

  // lumo_set_listener, kept here with the same holder as in process, queued
  // delivery included.
  lumo_status SetListener(const lumo_event_table* table, void* user);
  capi::ListenerHolder& Holder() { return holder_; }

 private:
  Session() = default;
  lumo_status Start();
  // Hello out, the broker's Welcome in: LUMO_OK, LUMO_ERROR_PROTOCOL for a broker
  // of another version or a malformed answer, LUMO_ERROR_BROKER_START for one that
  // ended or did not answer within kWelcomeWait (then ended here).
  lumo_status Handshake();
  // The Welcome's frame; nothing when the broker did not answer in time.
  std::optional<Channel::ReadResult> ReadWelcome(std::vector<std::uint8_t>& body);
  // Serves one Event of the broker: to the current table, if any.
  Message Deliver(Message& event);
  void OnLost(std::int32_t status);
  // What hears the events: the current table, or the queue that holds them for it.
  std::shared_ptr<RtcMediaEventListener> CurrentListener();

  BrokerProcess process_;
  std::unique_ptr<Channel> channel_;
  std::unique_ptr<Endpoint> endpoint_;

  capi::ListenerHolder holder_;
  std::mutex listener_mutex_;
  std::weak_ptr<RtcMediaEventListener> listener_;  // as the manager holds it, under listener_mutex_
};

}  // namespace tessaro::lumo::remote::client
