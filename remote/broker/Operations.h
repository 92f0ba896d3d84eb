// The broker's side of every operation: the client's Call run on the broker's one
// lumo_media_c manager (or on the test kit's control of the stand-in), its answer
// built as remote/Operations.h says; and the table of callbacks that streams the
// manager's events to the client.
#pragma once

#include "capi/lumo_media_c.h"
#include "remote/Endpoint.h"
#include "remote/Message.h"

namespace tessaro::lumo::remote::broker {

// Runs `call` (already checked against the table) and returns its answer.
Message RunOperation(Message& call) noexcept;

// Where the events go: set once, before the first Call is served.
void StreamEventsTo(Endpoint& endpoint);

}  // namespace tessaro::lumo::remote::broker
