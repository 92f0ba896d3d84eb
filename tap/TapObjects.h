// The tap's engine objects: each wraps the vendor's object of the same class,
// forwards every operation to it unchanged and records the call with its
// decoded arguments and its answer (simengine/TranscriptFormat.h).
//
// Objects are named as the stand-in names its own (engine1, audio1, video1,
// devices1, sources1), so that a transcript's lines read as the stand-in's trace.
// The engine and its listener relay live as long as the process, as the vendor's
// engine does; device managers and lists are freed with their Release().
#pragma once

#include <string>
#include <string_view>

#include "engine/OrvoEngine.h"
#include "tap/TapListener.h"

namespace tap {

// Records one call: the time is taken at construction, before the call is forwarded.
class CallRecord {
 public:
  CallRecord();
  // "<object>.<operation>(<arguments>)<outcome>", then " = <answer>" if any.
  void Write(std::string_view object, std::string_view operation, std::string_view arguments,
             std::string_view outcome = {}, std::string_view answer = {}) const;
  // The same for a static operation: "<object>::<operation>(...)".
  void WriteStatic(std::string_view object, std::string_view operation, std::string_view arguments,
                   std::string_view outcome = {}, std::string_view answer = {}) const;
  // Whether anything is recorded at all: no decoding otherwise.
  static bool On();

 private:
  unsigned long long micros_;
};

// The next name of each kind, as the stand-in counts; Reset starts them again.
std::string NextName(const char* prefix);
void ResetNames();

// The wrapper of a vendor engine; created by OrvoEngine::Create.
OrvoRTCSdk::OrvoEngine* WrapEngine(OrvoRTCSdk::OrvoEngine* vendor, const std::string& name);
// The wrappers created, in order, and the relay registered with the vendor engine.
int WrappedEngineCount();
OrvoRTCSdk::OrvoEngine* WrappedEngineAt(int index);

}  // namespace tap
