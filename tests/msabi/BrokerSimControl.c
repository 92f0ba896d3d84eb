/* lumo_media_broker's test kit control for the Microsoft-ABI stand-in: the three
 * functions of the C host's engine seam under the test kit's names, passed on to
 * the stand-in's own OrvoSim* exports. The broker loads it from beside itself; it
 * answers the test kit's other operations as without a test kit. */
#include <stdint.h>
#include <windows.h>

typedef void(__cdecl* SetBehaviourFunction)(int on);
typedef void(__cdecl* StopEngineThreadsFunction)(void);
typedef int(__cdecl* TakeTraceFunction)(char* buffer, int capacity);

/* The stand-in's export `name`, from the OrvoRTCSdk.dll that lumo_media.dll loaded,
 * as the generic function pointer that converts to any other. */
typedef void (*AnyFunction)(void);
static AnyFunction StandIn(const char* name) {
  HMODULE engine = GetModuleHandleA("OrvoRTCSdk.dll");
  return engine != NULL ? (AnyFunction)GetProcAddress(engine, name) : NULL;
}

__declspec(dllexport) void simc_set_behaviour(int32_t on) {
  SetBehaviourFunction function = (SetBehaviourFunction)StandIn("OrvoSimSetBehaviour");
  if (function != NULL) {
    function(on);
  }
}

__declspec(dllexport) void simc_stop_engine_threads(void) {
  StopEngineThreadsFunction function = (StopEngineThreadsFunction)StandIn("OrvoSimStopEngineThreads");
  if (function != NULL) {
    function();
  }
}

__declspec(dllexport) int32_t simc_take_trace(char* buffer, int32_t capacity) {
  TakeTraceFunction function = (TakeTraceFunction)StandIn("OrvoSimTakeTrace");
  return function != NULL ? function(buffer, capacity) : -1;
}
