// The Microsoft-ABI stand-in's control functions (simengine/msabi/MsabiEngineControl.h)
// and what its listener base reports: each base constructor, destructor and
// default callback that runs adds the line "base.<what>" to the trace.
#include "msabi/Runtime.h"
#include "simengine/CallWithRecord.h"
#include "simengine/ListenerBase.h"
#include "simengine/msabi/Engine.h"
#include "simengine/msabi/EngineThread.h"
#include "simengine/msabi/MsabiEngineControl.h"
#include "simengine/msabi/Trace.h"

namespace simengine {

// These lines share one trace with the engine calls, so their position shows whether a base
// destructor ran before or after a given call.
void ListenerBaseRan(const char* what) { msabi::Line().Add("base.%s", what).Commit(); }

}  // namespace simengine

namespace simengine::msabi {
namespace {

using namespace OrvoRTCSdk;

// The fixed events of OrvoSimFireEvents, delivered on the engine thread.
unsigned long __stdcall DeliverEvents(void* /*argument*/) {
  char channel[256];
  // The listener is looked up once and used for the whole sequence. LastListener has given up the
  // lock when it returns, so the callbacks run without it.
  OrvoEngineEventListener* listener = LastListener(channel, sizeof channel);
  if (listener == nullptr) {
    return 0;
  }
  listener->OnJoinChannelResult(0, channel, 7);
  listener->OnUserValueEventA("remote-user-1", 3);
  // The entries live on this thread's stack and their String texts are freed on return, so a
  // listener that wants them later has to copy them.
  EngineEventEntry entries[2] = {{String("entry-1"), 1, {}, 10, 11}, {String("entry-2"), 0, {}, 20, 21}};
  listener->OnEntryListEvent(entries, 2, 5);
  listener->OnTextRecordEventA(EngineTextEventRecordA{"record-text", {1, 2, 3, 4, 5, 6}});
  listener->OnLeaveChannelResult(0, OrvoEngineStats{60, 1000, 2000, 2});
  listener->OnUserVideoEnabled("remote-user-1", true);
  listener->OnTextValueEventA("text-a", 9);
  return 0;
}

}  // namespace
}  // namespace simengine::msabi

extern "C" {

__declspec(dllexport) int OrvoSimTrace(char* buffer, int capacity) {
  ::msabi::Locked locked;
  size_t size = 0;
  const char* trace = simengine::msabi::TraceText(&size);
  if (buffer != nullptr && capacity > 0) {
    // One byte is kept for the terminator: with 10 bytes of trace and capacity 4, 3 are copied and
    // 10 is returned, which tells the caller to retry with at least 11.
    const size_t copied = size < static_cast<size_t>(capacity) ? size : static_cast<size_t>(capacity) - 1;
    memcpy(buffer, trace, copied);
    buffer[copied] = '\0';
  }
  return static_cast<int>(size);
}

__declspec(dllexport) void OrvoSimClearTrace() {
  ::msabi::Locked locked;
  simengine::msabi::ClearTrace();
}

__declspec(dllexport) unsigned long OrvoSimFireEvents() {
  char channel[8];
  if (simengine::msabi::LastListener(channel, sizeof channel) == nullptr) {
    return 0;
  }
  unsigned long threadId = 0;
  void* thread = CreateThread(nullptr, 0, simengine::msabi::DeliverEvents, nullptr, 0, &threadId);
  if (thread == nullptr) {
    return 0;
  }
  constexpr unsigned long kInfinite = 0xFFFFFFFFu;
  // Returns only after the last callback, so the caller must not hold a lock that a callback
  // needs.
  WaitForSingleObject(thread, kInfinite);
  CloseHandle(thread);
  return threadId;
}

__declspec(dllexport) int OrvoSimDestroyListener(int free_memory) {
  char channel[8];
  OrvoRTCSdk::OrvoEngineEventListener* listener = simengine::msabi::LastListener(channel, sizeof channel);
  if (listener == nullptr) {
    return 0;
  }
  // Zero runs the destructor and leaves the memory to its owner. The engine keeps the pointer
  // either way, so register another listener or null before firing events again.
  if (free_memory != 0) {
    delete listener;
  } else {
    listener->~OrvoEngineEventListener();
  }
  return 1;
}

__declspec(dllexport) int OrvoSimLeaveWithRecord(int result, int words) {
  char channel[256];
  return simengine::LeaveWithRecord(simengine::msabi::LastListener(channel, sizeof channel), result, words);
}

__declspec(dllexport) void OrvoSimSetBehaviour(int on) { simengine::msabi::SetBehaviour(on != 0); }

__declspec(dllexport) void OrvoSimStopEngineThreads() { simengine::msabi::StopEngineThread(); }

__declspec(dllexport) int OrvoSimTakeTrace(char* buffer, int capacity) {
  ::msabi::Locked locked;
  size_t size = 0;
  const char* trace = simengine::msabi::TraceText(&size);
  // The trace is cleared only if it fits with its terminator. For 10 bytes, capacity 11 takes it;
  // capacity 10 gives an empty text, keeps the trace and still returns 10, so a result of at least
  // the capacity means nothing was taken.
  if (size < static_cast<size_t>(capacity > 0 ? capacity : 0)) {
    memcpy(buffer, trace, size);
    buffer[size] = '\0';
    simengine::msabi::ClearTrace();
  } else if (buffer != nullptr && capacity > 0) {
    buffer[0] = '\0';
  }
  return static_cast<int>(size);
}

}  // extern "C"

// These hold for pointer aliases and do not compare signatures, so a changed export needs its
// alias changed by hand.
static_assert(sizeof(OrvoSimTraceFunction) == sizeof(void*));
static_assert(sizeof(OrvoSimClearTraceFunction) == sizeof(void*));
static_assert(sizeof(OrvoSimFireEventsFunction) == sizeof(void*));
static_assert(sizeof(OrvoSimDestroyListenerFunction) == sizeof(void*));
static_assert(sizeof(OrvoSimSetBehaviourFunction) == sizeof(void*));
static_assert(sizeof(OrvoSimStopEngineThreadsFunction) == sizeof(void*));
static_assert(sizeof(OrvoSimTakeTraceFunction) == sizeof(void*));
static_assert(sizeof(OrvoSimLeaveWithRecordFunction) == sizeof(void*));
