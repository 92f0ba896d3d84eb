// Version, status texts, the shared instance, start-up, windows and the listener.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "capi/Calls.h"
#include "capi/Records.h"
#include "capi/TableListener.h"
#include "entry/LumoMedia.h"
#include "entry/LumoMediaVersion.h"

using tessaro::lumo::RtcManager;
using tessaro::lumo::internal::QueueCapacity;
using QueueStorage = tessaro::lumo::internal::EventQueue::Storage;
using tessaro::lumo::capi::CopyRecord;
using tessaro::lumo::capi::FreeList;
using tessaro::lumo::capi::HandleOf;
using tessaro::lumo::capi::ManagerOf;
using tessaro::lumo::capi::TableListener;
using tessaro::lumo::capi::TheListenerHolder;
using tessaro::lumo::capi::WithManager;
using tessaro::lumo::capi::WithText;

extern "C" {

// The library's own version, from the project's: a host compares it with the
// LUMO_C_VERSION of the header it was built with.
uint32_t lumo_version(void) {
  return (LUMO_MEDIA_VERSION_MAJOR << 16) | (LUMO_MEDIA_VERSION_MINOR << 8) | LUMO_MEDIA_VERSION_PATCH;
}

const char* lumo_status_text(lumo_status status) {
  switch (status) {
    case LUMO_OK:
      return "LUMO_OK: success";
    case LUMO_ERROR_NULL_ARGUMENT:
      return "LUMO_ERROR_NULL_ARGUMENT: a required pointer is NULL";
    case LUMO_ERROR_LENGTH:
      return "LUMO_ERROR_LENGTH: a text length below -1 or a buffer capacity below 0";
    case LUMO_ERROR_RECORD_SIZE:
      return "LUMO_ERROR_RECORD_SIZE: a record's size is below its first version's";
    case LUMO_ERROR_NO_MEMORY:
      return "LUMO_ERROR_NO_MEMORY: memory ran out inside the library";
    case LUMO_ERROR_INTERNAL:
      return "LUMO_ERROR_INTERNAL: a failure inside the library";
    case LUMO_ERROR_INVALID_ARGUMENT:
      return "LUMO_ERROR_INVALID_ARGUMENT: a value outside its range";
    case LUMO_ERROR_NOT_QUEUED:
      return "LUMO_ERROR_NOT_QUEUED: no listener with queued delivery is registered";
    case LUMO_ERROR_NESTED_DISPATCH:
      return "LUMO_ERROR_NESTED_DISPATCH: dispatch from inside a callback it delivers";
    case LUMO_ERROR_ENGINE_THREAD:
      return "LUMO_ERROR_ENGINE_THREAD: dispatch from inside a callback on an engine thread";
    case LUMO_ERROR_BUSY:
      return "LUMO_ERROR_BUSY: another thread is dispatching";
    default:
      return "unknown lumo_status";
  }
}

lumo_media* lumo_create_instance(void) {
  try {
    return HandleOf(CreateInstance());
  } catch (...) {
    return nullptr;
  }
}

void lumo_release_instance(lumo_media* media) {
  // ReleaseInstance only clears a flag: it cannot throw.
  ReleaseInstance(ManagerOf(media));
}

lumo_status lumo_init(lumo_media* media, const char* log_dir, int32_t log_dir_length, int32_t log_level) {
  return WithText(media, log_dir, log_dir_length, [&](RtcManager& manager, std::string& folder) {
    manager.Init(std::move(folder), log_level);
    return LUMO_OK;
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
    if (table == nullptr) {
      TheListenerHolder().Replace(manager, nullptr);
      return LUMO_OK;
    }
    lumo_event_table copy;
    const lumo_status status = CopyRecord(table, LUMO_EVENT_TABLE_SIZE_V1, copy);
    if (status != LUMO_OK) {
      return status;
    }
    std::optional<QueueStorage> queued;
    if (copy.delivery == LUMO_DELIVERY_QUEUED) {
      if (copy.queue_events < 1 || copy.queue_bytes < 1) {
        return LUMO_ERROR_INVALID_ARGUMENT;
      }
      queued.emplace(
          QueueCapacity{static_cast<std::size_t>(copy.queue_events), static_cast<std::size_t>(copy.queue_bytes)});
#if defined(_WIN32)
      TheListenerHolder().Queue().PostTo(static_cast<HWND>(copy.notify_window), copy.notify_message);
#endif
    } else if (copy.delivery != LUMO_DELIVERY_ENGINE_THREADS) {
      return LUMO_ERROR_INVALID_ARGUMENT;
    }
    TheListenerHolder().Replace(manager, std::make_shared<TableListener>(copy, user), std::move(queued));
    return LUMO_OK;
  });
}

void lumo_list_free(lumo_list* list) { FreeList(list); }

}  // extern "C"
