// Starting the broker beside this library, and ending it.
#pragma once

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
// executable, or the system refused the channel or the process.
lumo_status StartBroker(const std::string& path, BrokerProcess& process, std::unique_ptr<Channel>& channel);

// Ends the broker if it still runs, without waiting for it: its ends of the
// channel close, so a read of the channel returns. Safe beside a thread that reads.
void KillBroker(const BrokerProcess& process);

// Ends the broker if it still runs, and waits for it.
void EndBroker(BrokerProcess& process);

}  // namespace tessaro::lumo::remote::client
