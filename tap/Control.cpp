// The stand-in engine's control interface (simengine/SimControl.h), passed on to
// the vendor library when it is the stand-in, so that the demo and tests drive a
// session through the tap as they do without it. Engines are answered as the
// tap's wrappers; a vendor without these functions answers nothing.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "simengine/SimControl.h"
#include "tap/TapObjects.h"
#include "tap/Vendor.h"
#include "transcript/Format.h"
#include "transcript/TranscriptFormat.h"

namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

// The vendor's function `name` of type R(Params...) called with `values`, or R{}.
template <typename R, typename... Params, typename... Values>
R Pass(const char* name, Values&&... values) {
  // The lookup goes by symbol name alone, so nothing checks the pointer type against the vendor's
  // function: R and Params must spell its real signature exactly, references included, or the call
  // passes its arguments wrongly.
  const auto function = tap::Vendor<R (*)(Params...)>(name);
  if (function == nullptr) {
    // Value-initialised: 0 for int, null for a pointer, an empty vector or optional; for void, R()
    // is simply a void expression.
    return R();
  }
  return function(std::forward<Values>(values)...);
}

}  // namespace

namespace simengine {

void Reset() {
  Pass<void>("_ZN9simengine5ResetEv");
  // Runs whether or not the vendor has a Reset, since Pass returns normally either way.
  tap::ResetNames();
}

// The names are Itanium-mangled, each part behind its length (9simengine, 5Trace). B5cxx11 is the
// ABI tag g++ adds when std::string appears in the return type but not in the parameters.
std::vector<std::string> Trace() { return Pass<std::vector<std::string>>("_ZN9simengine5TraceB5cxx11Ev"); }

std::vector<std::string> TakeTrace() { return Pass<std::vector<std::string>>("_ZN9simengine9TakeTraceB5cxx11Ev"); }

void SetResult(const std::string& operation, int result) {
  Pass<void, const std::string&, int>("_ZN9simengine9SetResultERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEi",
                                      operation, result);
}

void SetList(ListKind kind, Items items) {
  // The vendor takes the list by value, so Params names Items without a reference and the move
  // hands the storage over instead of copying it.
  Pass<void, ListKind, Items>(
      "_ZN9simengine7SetListENS_8ListKindESt6vectorISt4pairINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES8_"
      "ESaIS9_EE",
      kind, std::move(items));
}

void SetListCount(ListKind kind, int count) {
  Pass<void, ListKind, int>("_ZN9simengine12SetListCountENS_8ListKindEi", kind, count);
}

void SetNullList(ListKind kind, bool null) {
  Pass<void, ListKind, bool>("_ZN9simengine11SetNullListENS_8ListKindEb", kind, null);
}

void SetActiveDevice(ListKind kind, std::string text) {
  Pass<void, ListKind, std::string>(
      "_ZN9simengine15SetActiveDeviceENS_8ListKindENSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE", kind,
      std::move(text));
}

void SetNullCreate(bool null) { Pass<void, bool>("_ZN9simengine13SetNullCreateEb", null); }

void SetNullDeviceManager(int kind, bool null) {
  // The mangled ending gives the parameters in order, "ib" for int, bool; Params has to change
  // together with it.
  Pass<void, int, bool>("_ZN9simengine20SetNullDeviceManagerEib", kind, null);
}

int EngineCount() { return Pass<int>("_ZN9simengine11EngineCountEv"); }

// Asks the tap, not the vendor: the vendor's own pointer would let calls go round the wrapper.
OrvoRTCSdk::OrvoEngine* EngineAt(int index) { return tap::WrappedEngineAt(index); }

OrvoRTCSdk::OrvoEngineEventListener* ListenerOf(int index) {
  return Pass<OrvoRTCSdk::OrvoEngineEventListener*, int>("_ZN9simengine10ListenerOfEi", index);
}

OrvoRTCSdk::OrvoEngineEventListener* LastListener() {
  return Pass<OrvoRTCSdk::OrvoEngineEventListener*>("_ZN9simengine12LastListenerEv");
}

std::vector<std::string> ListenerBaseCalls() {
  return Pass<std::vector<std::string>>("_ZN9simengine17ListenerBaseCallsB5cxx11Ev");
}

std::string FormatPointer(const void* pointer) {
  transcript::LineBuilder line;
  return std::string(line.Pointer(pointer).view());
}

std::string FormatText(const char* text) { return transcript::Quote(text); }

void SetBehaviour(bool on) { Pass<void, bool>("_ZN9simengine12SetBehaviourEb", on); }

void StopEngineThreads() { Pass<void>("_ZN9simengine17StopEngineThreadsEv"); }

std::vector<std::pair<std::string, std::string>> PlausibleList(ListKind kind) {
  return Pass<Items, ListKind>("_ZN9simengine13PlausibleListB5cxx11ENS_8ListKindE", kind);
}

std::optional<std::string> StartReplay(const std::string& transcript) {
  // No B5cxx11 in this name, because the string parameter already spells __cxx11 in it.
  return Pass<std::optional<std::string>, const std::string&>(
      "_ZN9simengine11StartReplayERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE", transcript);
}

std::vector<std::string> FinishReplay() {
  return Pass<std::vector<std::string>>("_ZN9simengine12FinishReplayB5cxx11Ev");
}

}  // namespace simengine

#if defined(_WIN32) && defined(__i386__)
// The stand-ins' OrvoSimLeaveWithRecord (simengine/CallWithRecord.h), passed on.
extern "C" __declspec(dllexport) int OrvoSimLeaveWithRecord(int result, int words) {
  const auto function = tap::Vendor<int (*)(int, int)>("OrvoSimLeaveWithRecord");
  return function != nullptr ? function(result, words) : -1;
}
#endif
