// A mingw object that references a few engine names the way the manager does
// (dllimport calls of statics and String members), for the binding test to read
// with nm. Built with the mingw toolchain only; never linked.
#include "engine/OrvoEngine.h"
#include "engine/OrvoString.h"

int ReferenceEngineNames(const OrvoRTCSdk::String& folder) {
  OrvoRTCSdk::OrvoEngine::SetLogLevel(OrvoRTCSdk::OrvoEngineLogLevel{});
  return OrvoRTCSdk::OrvoEngine::SetLogDirPath(folder.c_str());
}
