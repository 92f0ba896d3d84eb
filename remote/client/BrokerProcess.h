// Starting the broker beside this library, and ending it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "capi/lumo_media_c.h"
#include "remote/Channel.h"

namespace tessaro::lumo::remote::client {

struct BrokerProcess {
#if defined(_WIN32)
  void* process = nullptr;  // its handle
#else
  int id = 0;  // its process id
#endif
};

// lumo_media_broker in the folder of the loaded client library; empty when that
// folder is unknown.
std::string BrokerBesideLibrary();

// The broker this client starts: the one beside it; where none is, in a 64-bit
// build, the 32-bit install's broker in LUMO_32_BIT_BROKER_FOLDER (relative to
// the client's folder) if that one is there; else the path beside it.
std::string BrokerPath();

// Starts `path` with the other end of a new private channel, which only the
// broker inherits. LUMO_ERROR_BROKER_START when the file is missing or not
// executable, or the system refused the channel or the process; `cause` then
// says which, naming the path.
lumo_status StartBroker(const std::string& path, BrokerProcess& process, std::unique_ptr<Channel>& channel,
                        std::string& cause);

// Its process id, 0 once ended.
long ProcessIdOf(const BrokerProcess& process);

// Ends the broker if it still runs, without waiting for it: its ends of the
// channel close, so a read of the channel returns. Safe beside a thread that reads.
void KillBroker(const BrokerProcess& process);

// Ends the broker if it still runs after `grace` (during which it may end by
// itself), and waits for it: how it ended ("exited with status 3", "was ended
// by signal 9", or, when the wait failed, "ended in a way this process could not
// learn (...)"), or "" when it was ended before.
std::string EndBroker(BrokerProcess& process, std::chrono::milliseconds grace = std::chrono::milliseconds(0));

}  // namespace tessaro::lumo::remote::client
