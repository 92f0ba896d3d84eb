// Version, the shared instance, start-up, windows and the listener.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "capi/Calls.h"
#include "capi/ListenerCalls.h"
#include "capi/TableListener.h"
#include "entry/LumoMedia.h"
#include "entry/LumoMediaVersion.h"

using tessaro::lumo::RtcManager;
using tessaro::lumo::RtcMediaEventListener;
using tessaro::lumo::capi::FreeList;
using tessaro::lumo::capi::HandleOf;
using tessaro::lumo::capi::InProcess;
using tessaro::lumo::capi::SetTable;
using tessaro::lumo::capi::TargetOf;
using tessaro::lumo::capi::TheListenerHolder;
using tessaro::lumo::capi::WithManager;
using tessaro::lumo::capi::WithText;

namespace {

using tessaro::lumo::capi::Fail;

// " (engine library <file>)", or nothing when the system named none.
std::string EngineLibraryNote(const RtcManager::StartUp& startUp) {
  return startUp.engineLibrary.empty() ? std::string() : " (engine library " + startUp.engineLibrary + ")";
}

// lumo_init's answer to what the start-up met; an Init that ran nothing is LUMO_OK.
lumo_status StartUpStatus(const RtcManager::StartUp& startUp) {
  if (!startUp.ran) {
    return LUMO_OK;
  }
  // Tested before the log folder, because that failure's detail says that the engine runs.
  if (!startUp.engineCreated) {
    return Fail(LUMO_ERROR_NO_ENGINE, {"lumo_init: OrvoEngine::Create gave no engine", EngineLibraryNote(startUp),
                                       "; the commands answer as without an engine and the next lumo_init tries "
                                       "again; check that the engine library is complete and can run here"});
  }
  // Unlike the failure above, this one leaves a running engine: only the log folder was refused.
  if (startUp.logFolderResult != 0) {
    return Fail(LUMO_ERROR_LOG_FOLDER,
                {"lumo_init: the engine refused the log folder \"", startUp.logFolder, "\" (SetLogDirPath answered ",
                 startUp.logFolderResult, ")", EngineLibraryNote(startUp),
                 "; the engine runs without it; pass a folder that exists and that this process may write"});
  }
  return LUMO_OK;
}

}  // namespace

extern "C" {

// The library's own version, from the project's: a host compares it with the
// LUMO_C_VERSION of the header it was built with.
uint32_t lumo_version(void) {
  // Version 1.2.3 gives 0x010203, which is 66051. Minor and patch must each stay below 256, or
  // they would spill into the field above and break the comparison.
  return (LUMO_MEDIA_VERSION_MAJOR << 16) | (LUMO_MEDIA_VERSION_MINOR << 8) | LUMO_MEDIA_VERSION_PATCH;
}

// Answers NULL on failure and sets no detail; lumo_open_instance wraps this call to add a status
// and a detail.
lumo_media* lumo_create_instance(void) {
  try {
    // The catch keeps an exception from crossing the C boundary into a host that may not be
    // written in C++.
    return HandleOf<InProcess>(CreateInstance());
  } catch (...) {
    return nullptr;
  }
}

// On a failure past the NULL check, *media is NULL, so a host never keeps an old handle by
// mistake.
lumo_status lumo_open_instance(lumo_media** media) {
  if (media == nullptr) {
    return tessaro::lumo::capi::NullOut("media", "lumo_media*");
  }
  *media = lumo_create_instance();
  // The NULL carries no cause, so the one failure reported for it is LUMO_ERROR_NO_MEMORY.
  return *media != nullptr ? LUMO_OK
                           : Fail(LUMO_ERROR_NO_MEMORY, {"lumo_open_instance: memory ran out creating the manager"});
}

void lumo_release_instance(lumo_media* media) {
  // ReleaseInstance only clears a flag: it cannot throw.
  ReleaseInstance(TargetOf<InProcess>(media));
}

lumo_status lumo_init(lumo_media* media, const char* log_dir, int32_t log_dir_length, int32_t log_level) {
  return WithText(media, log_dir, log_dir_length, [&](RtcManager& manager, std::string& folder) {
    // The folder text is moved into the manager and must not be read afterwards; StartUpStatus
    // takes the folder for its message from the start-up record instead.
    manager.Init(std::move(folder), log_level);
    // The outcome is read from the manager's record of its last start-up, not from a return value
    // of Init.
    return StartUpStatus(manager.LastStartUp());
  });
}

lumo_status lumo_uninit(lumo_media* media) {
  return WithManager(media, [](RtcManager& manager) {
    manager.Uninit();
    return LUMO_OK;
  });
}

lumo_status lumo_set_local_view(lumo_media* media, void* view) {
  return WithManager(media, [&](RtcManager& manager) {
    manager.SetLocalView(view);
    return LUMO_OK;
  });
}

lumo_status lumo_set_remote_view(lumo_media* media, const char* user_id, int32_t user_id_length, void* view) {
  return WithText(media, user_id, user_id_length, [&](RtcManager& manager, const std::string& user) {
    manager.SetRemoteView(user, view);
    return LUMO_OK;
  });
}

lumo_status lumo_set_screen_view(lumo_media* media, void* view) {
  return WithManager(media, [&](RtcManager& manager) {
    manager.SetScreenView(view);
    return LUMO_OK;
  });
}

lumo_status lumo_set_listener(lumo_media* media, const lumo_event_table* table, void* user) {
  return WithManager(media, [&](RtcManager& manager) {
    // The lambda may hold the manager by reference because SetTable runs it before returning and
    // the holder does not keep it. A NULL table takes the same path and registers an empty
    // listener.
    return SetTable(
        TheListenerHolder(),
        [&manager](const std::shared_ptr<RtcMediaEventListener>& current) { manager.SetListener(current); }, table,
        user);
  });
}

void lumo_list_free(lumo_list* list) { FreeList(list); }

}  // extern "C"
