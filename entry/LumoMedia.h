// The library's two exported functions, looked up by name by the host.
//
//   CreateInstance  returns the one media manager of the loaded library, creating
//                   it on the first call (no engine call); later calls return the
//                   same pointer. Safe from several threads at once. The manager
//                   lives until the library is unloaded.
//   ReleaseInstance calls Uninit on the manager (null: nothing); it destroys nothing.
//
// The pointer is both an RtcManager* and an RtcMediaManager* (its first base).
#pragma once

#include "manager/RtcManager.h"

#if defined(_WIN32)
#if defined(LUMO_MEDIA_BUILD)
#define LUMO_MEDIA_API __declspec(dllexport)
#else
#define LUMO_MEDIA_API __declspec(dllimport)
#endif
#else
#define LUMO_MEDIA_API __attribute__((visibility("default")))
#endif

extern "C" {
// The one media manager of the loaded library, never null; created (without any
// engine call) on the first call, the same pointer afterwards. Any thread, also
// several at once. Calls need not be paired with ReleaseInstance.
LUMO_MEDIA_API tessaro::lumo::RtcManager* CreateInstance();
// Returns the manager to its not-initialised state (Uninit) so that the next Init
// starts a new engine; null does nothing. Nothing is destroyed and nothing else
// changes: listener, windows, remote views and profile stay, and the last engine
// still answers commands and delivers events. Unloading the library destroys the
// manager.
LUMO_MEDIA_API void ReleaseInstance(tessaro::lumo::RtcManager* manager);
}

// For hosts that look the functions up at run time (GetProcAddress, dlsym).
using CreateInstanceFunction = tessaro::lumo::RtcManager* (*)();
using ReleaseInstanceFunction = void (*)(tessaro::lumo::RtcManager*);
