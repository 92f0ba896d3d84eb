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
LUMO_MEDIA_API tessaro::lumo::RtcManager* CreateInstance();
LUMO_MEDIA_API void ReleaseInstance(tessaro::lumo::RtcManager* manager);
}

// For hosts that look the functions up at run time (GetProcAddress, dlsym).
using CreateInstanceFunction = tessaro::lumo::RtcManager* (*)();
using ReleaseInstanceFunction = void (*)(tessaro::lumo::RtcManager*);
