// An Event message of the broker handed to the host's table as the manager would
// hand the event to it in process.
#pragma once

#include "capi/TableListener.h"
#include "remote/Message.h"

namespace tessaro::lumo::remote::client {

// `event` is checked against the table of remote/Operations.h.
void DeliverEvent(const Message& event, RtcMediaEventListener& listener);

}  // namespace tessaro::lumo::remote::client
