#include "simengine/msabi/EngineThread.h"

#include "msabi/Runtime.h"
#include "simengine/msabi/Engine.h"

namespace simengine::msabi {

using ::msabi::CopyText;
using ::msabi::Locked;
namespace {

using namespace OrvoRTCSdk;

// One EnterChannel to answer.
struct PendingJoin {
  OrvoEngine* engine;
  char* channel;
  PendingJoin* next;
};

// All guarded by the lock.
bool behaviourOn = false;
PendingJoin* firstPending = nullptr;
PendingJoin* lastPending = nullptr;
void* engineThread = nullptr;
void* wakeUp = nullptr;  // an auto-reset event: something was queued, or stop
bool stopping = false;

constexpr unsigned long kInfinite = 0xFFFFFFFFu;

PendingJoin* TakeFirstLocked() {
  PendingJoin* first = firstPending;
  if (first != nullptr) {
    firstPending = first->next;
    lastPending = firstPending != nullptr ? lastPending : nullptr;
  }
  return first;
}

void Deliver(PendingJoin* join) {
  if (OrvoEngineEventListener* listener = ListenerOf(join->engine)) {
    listener->OnJoinChannelResult(0, join->channel, 0);
    listener->OnUserValueEventA("remote-user-1", 0);
  }
  free(join->channel);
  free(join);
}

// The engine thread: delivers in queue order, without the lock, until stopped
// with nothing left.
unsigned long __stdcall RunEngineThread(void* /*argument*/) {
  for (;;) {
    PendingJoin* next = nullptr;
    bool stop = false;
    {
      Locked locked;
      next = TakeFirstLocked();
      stop = stopping;
    }
    if (next != nullptr) {
      Deliver(next);
    } else if (stop) {
      return 0;
    } else {
      WaitForSingleObject(wakeUp, kInfinite);
    }
  }
}

void StartEngineThreadLocked() {
  if (engineThread == nullptr) {
    wakeUp = CreateEventA(nullptr, 0, 0, nullptr);
    engineThread = CreateThread(nullptr, 0, RunEngineThread, nullptr, 0, nullptr);
  }
}

}  // namespace

void SetBehaviour(bool on) {
  Locked locked;
  behaviourOn = on;
}

void AnswerJoinLater(OrvoEngine* engine, const char* channel) {
  Locked locked;
  if (!behaviourOn) {
    return;
  }
  auto* join = static_cast<PendingJoin*>(malloc(sizeof(PendingJoin)));
  *join = {engine, CopyText(channel != nullptr ? channel : ""), nullptr};
  (lastPending != nullptr ? lastPending->next : firstPending) = join;
  lastPending = join;
  StartEngineThreadLocked();
  SetEvent(wakeUp);
}

void StopEngineThread() {
  void* thread = nullptr;
  {
    Locked locked;
    if (engineThread == nullptr) {
      return;
    }
    thread = engineThread;
    stopping = true;
    SetEvent(wakeUp);
  }
  WaitForSingleObject(thread, kInfinite);
  CloseHandle(thread);
  Locked locked;
  CloseHandle(wakeUp);
  engineThread = nullptr;
  wakeUp = nullptr;
  stopping = false;
}

}  // namespace simengine::msabi
