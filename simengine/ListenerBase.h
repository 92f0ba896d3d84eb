// What the stand-in engines share of the engine library's listener base
// (simengine/ListenerBase.cpp): its constructor, destructor and callbacks report
// here that they ran, and each engine that compiles the base defines this.
#pragma once

namespace simengine {

// Called by the listener base's constructor ("OrvoEngineEventListener()"),
// destructor ("~OrvoEngineEventListener()") and default callbacks (the callback's
// name), on the thread that runs them.
void ListenerBaseRan(const char* what);

}  // namespace simengine
