// The Microsoft-ABI stand-in's small-engine behaviour: while it is on, EnterChannel
// is answered later from an engine thread of the stand-in's own. Stopping that
// thread is explicit (StopEngineThread); nothing joins it at unload, where Windows
// holds the loader lock.
#pragma once

#include "engine/OrvoEngine.h"

namespace simengine::msabi {

void SetBehaviour(bool on);
// While the behaviour is on, queues the answer to `engine`'s EnterChannel on
// `channel` for the engine thread, starting that thread if needed:
//   OnJoinChannelResult(0, channel, 0), then OnUserValueEventA("remote-user-1", 0),
// to the listener registered on `engine` when the thread delivers them.
void AnswerJoinLater(OrvoRTCSdk::OrvoEngine* engine, const char* channel);
// Lets the engine thread deliver everything queued, then stops it and waits for
// its end. Does nothing while no engine thread runs.
void StopEngineThread();

}  // namespace simengine::msabi
