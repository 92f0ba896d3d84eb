// The C interface of lumo_media_remote: each function checks what the in-process
// library checks before anything runs, forwards the call to the broker and
// returns the broker's answer. A lost session answers its status at once.
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "capi/Boundary.h"
#include "capi/ErrorDetail.h"
#include "capi/ListenerCalls.h"
#include "capi/Lists.h"
#include "capi/Records.h"
#include "capi/Texts.h"
#include "capi/lumo_media_c.h"
#include "remote/client/Session.h"

using tessaro::lumo::ListEntry;
using tessaro::lumo::remote::Message;
using tessaro::lumo::remote::Operation;
using tessaro::lumo::remote::TextArgument;
using tessaro::lumo::remote::client::Session;

namespace {

using tessaro::lumo::capi::Guarded;
using tessaro::lumo::capi::HandleOf;
using tessaro::lumo::capi::WithBuffer;
using tessaro::lumo::capi::WithHandle;
using tessaro::lumo::capi::WithListOut;

// The handle is the session, as Session::Open made it. The calls forwarded to
// the broker run only while it serves: a lost session answers how it was lost.
struct ServingSession {
  using Target = Session;
  static lumo_status Admit(Session& session) {
    const lumo_status lost = session.Lost();
    return lost == LUMO_OK ? LUMO_OK : session.Explain(lost);
  }
};

// The listener and queued delivery live in the client: they answer for a lost
// session themselves.
struct AnySession {
  using Target = Session;
  static lumo_status Admit(Session& /*session*/) noexcept { return LUMO_OK; }
};

std::int64_t PointerValue(const void* pointer) {
  // By way of the unsigned type, so a 32-bit pointer is widened with zeros and not with its sign:
  // 0xFFFF0000 becomes 4294901760, not a negative number.
  return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

// The broker's status for `operation`, its int answer into `result` if wanted.
lumo_status Forward(lumo_media* media, Operation operation, std::vector<std::int64_t> ints,
                    std::vector<TextArgument> texts = {}, std::int32_t* result = nullptr) noexcept {
  return WithHandle<ServingSession>(media, [&](Session& session) {
    lumo_status failure = LUMO_OK;
    const std::optional<Message> answer = session.Call(failure, operation, std::move(ints), std::move(texts));
    if (!answer) {
      return session.Explain(failure);
    }
    if (result != nullptr && !answer->ints.empty()) {
      *result = static_cast<std::int32_t>(answer->ints[0]);
    }
    return session.Explain(*answer);
  });
}

lumo_status ForwardResult(lumo_media* media, Operation operation, std::int32_t* result,
                          std::vector<std::int64_t> ints = {}) noexcept {
  return Forward(media, operation, std::move(ints), {}, result);
}

lumo_status ForwardText(lumo_media* media, Operation operation, const char* data, std::int32_t length,
                        std::int32_t* result = nullptr) noexcept {
  return WithHandle<ServingSession>(
      media, [&](Session&) { return Forward(media, operation, {}, {TextArgument::FromCaller(data, length)}, result); });
}

// A text getter: the broker sees the host's capacity. The text must agree with
// the length it comes with: all of it where it fits, else the empty text.
std::int32_t ForwardTextOut(lumo_media* media, Operation operation, char* buffer, std::int32_t capacity) noexcept {
  return WithBuffer<ServingSession>(media, buffer, capacity, [&](Session& session) -> std::int32_t {
    lumo_status failure = LUMO_OK;
    const std::optional<Message> answer = session.Call(failure, operation, {buffer != nullptr ? 1 : 0, capacity});
    if (!answer) {
      return session.Explain(failure);
    }
    const std::string& text = answer->texts[0].bytes;
    if (answer->status >= 0 && capacity > 0 && buffer != nullptr) {
      const bool fits = answer->status < capacity;
      if (text.size() != (fits ? static_cast<std::size_t>(answer->status) : 0)) {
        session.Break();
        return session.Explain(LUMO_ERROR_PROTOCOL);
      }
      text.copy(buffer, text.size());
      buffer[text.size()] = '\0';
    }
    return session.Explain(*answer);
  });
}

// A list getter: *list receives a new list of this library, or NULL.
lumo_status ForwardList(lumo_media* media, Operation operation, lumo_list** list,
                        std::vector<std::int64_t> more = {}) noexcept {
  return WithListOut<ServingSession>(media, list, [&](Session& session, lumo_list*& out) {
    std::vector<std::int64_t> ints{1};
    ints.insert(ints.end(), more.begin(), more.end());
    lumo_status failure = LUMO_OK;
    const std::optional<Message> answer = session.Call(failure, operation, std::move(ints));
    if (!answer) {
      return session.Explain(failure);
    }
    if (answer->ints[0] != 0) {
      if (answer->texts.size() % 2 != 0) {
        session.Break();
        return session.Explain(LUMO_ERROR_PROTOCOL);
      }
      std::vector<ListEntry> entries;
      for (std::size_t i = 0; i < answer->texts.size(); i += 2) {
        entries.emplace_back(answer->texts[i].bytes, answer->texts[i + 1].bytes);
      }
      out = tessaro::lumo::capi::MakeList(entries);
    }
    return session.Explain(*answer);
  });
}

TextArgument ArgumentOf(const lumo_text& text) { return TextArgument::FromCaller(text.data, text.length); }

using ShareFunction = lumo_status (*)(lumo_media*, std::int32_t, const lumo_share_region*, std::int32_t*);
lumo_status Share(lumo_media* media, Operation operation, std::int32_t source_id, const lumo_share_region* region,
                  std::int32_t* result) noexcept {
  return WithHandle<ServingSession>(media, [&](Session&) {
    lumo_share_region copy;
    const lumo_status status = tessaro::lumo::capi::CopyRecord(region, LUMO_SHARE_REGION_SIZE_V1, copy);
    if (status != LUMO_OK) {
      return status;
    }
    return ForwardResult(media, operation, result,
                         {source_id, 1, copy.size, copy.flag, copy.value1, copy.value2, copy.value3, copy.value4});
  });
}

}  // namespace

extern "C" {

uint32_t lumo_version(void) { return LUMO_C_VERSION; }

lumo_status lumo_open_instance(lumo_media** media) {
  if (media == nullptr) {
    return tessaro::lumo::capi::NullOut("media", "lumo_media*");
  }
  *media = nullptr;
  return Guarded([&] {
    Session* session = nullptr;
    const lumo_status status = Session::Open(session);
    if (status == LUMO_OK) {
      *media = HandleOf<ServingSession>(session);
    }
    return status;
  });
}

// The status is dropped: every failure looks the same here, a NULL handle. lumo_open_instance
// tells the reasons apart.
lumo_media* lumo_create_instance(void) {
  lumo_media* media = nullptr;
  lumo_open_instance(&media);
  return media;
}

// Only the broker is told; the Session object stays, since its threads still hold it and a later
// open may return the same handle. The function returns nothing, so the broker's status is lost.
void lumo_release_instance(lumo_media* media) {
  if (media != nullptr) {
    Forward(media, Operation::kReleaseInstance, {});
  }
}

lumo_status lumo_init(lumo_media* media, const char* log_dir, int32_t log_dir_length, int32_t log_level) {
  return WithHandle<ServingSession>(media, [&](Session&) {
    return Forward(media, Operation::kInit, {log_level}, {TextArgument::FromCaller(log_dir, log_dir_length)});
  });
}

lumo_status lumo_uninit(lumo_media* media) { return Forward(media, Operation::kUninit, {}); }

// The view travels as a plain number and is not followed in this process; a NULL view is sent as
// 0.
lumo_status lumo_set_local_view(lumo_media* media, void* view) {
  return Forward(media, Operation::kSetLocalView, {PointerValue(view)});
}

lumo_status lumo_set_remote_view(lumo_media* media, const char* user_id, int32_t user_id_length, void* view) {
  return Forward(media, Operation::kSetRemoteView, {PointerValue(view)},
                 {TextArgument::FromCaller(user_id, user_id_length)});
}

lumo_status lumo_set_screen_view(lumo_media* media, void* view) {
  return Forward(media, Operation::kSetScreenView, {PointerValue(view)});
}

lumo_status lumo_set_video_profile(lumo_media* media, int32_t profile) {
  return Forward(media, Operation::kSetVideoProfile, {profile});
}

lumo_status lumo_start_preview(lumo_media* media, int32_t* result) {
  return ForwardResult(media, Operation::kStartPreview, result);
}

lumo_status lumo_stop_preview(lumo_media* media, int32_t* result) {
  return ForwardResult(media, Operation::kStopPreview, result);
}

lumo_status lumo_join_channel(lumo_media* media, const lumo_join_info* info) {
  return WithHandle<ServingSession>(media, [&](Session&) {
    lumo_join_info copy;
    const lumo_status status = tessaro::lumo::capi::CopyRecord(info, LUMO_JOIN_INFO_SIZE_V1, copy);
    if (status != LUMO_OK) {
      return status;
    }
    return Forward(media, Operation::kJoinChannel, {1, copy.size, copy.number},
                   {ArgumentOf(copy.text_a), ArgumentOf(copy.text_b), ArgumentOf(copy.text_c), ArgumentOf(copy.text_d),
                    ArgumentOf(copy.text_e), ArgumentOf(copy.list_item)});
  });
}

lumo_status lumo_leave_channel(lumo_media* media, int32_t* result) {
  return ForwardResult(media, Operation::kLeaveChannel, result);
}

lumo_status lumo_show_remote_video(lumo_media* media, const char* user_id, int32_t user_id_length, int32_t* result) {
  return ForwardText(media, Operation::kShowRemoteVideo, user_id, user_id_length, result);
}

// Without a result pointer, an int in the broker's answer is ignored and only the status comes
// back.
lumo_status lumo_hide_remote_video(lumo_media* media, const char* user_id, int32_t user_id_length) {
  return ForwardText(media, Operation::kHideRemoteVideo, user_id, user_id_length);
}

lumo_status lumo_show_remote_screen(lumo_media* media, const char* user_id, int32_t user_id_length, int32_t* result) {
  return ForwardText(media, Operation::kShowRemoteScreen, user_id, user_id_length, result);
}

lumo_status lumo_hide_remote_screen(lumo_media* media, const char* user_id, int32_t user_id_length, int32_t* result) {
  return ForwardText(media, Operation::kHideRemoteScreen, user_id, user_id_length, result);
}

void lumo_list_free(lumo_list* list) { tessaro::lumo::capi::FreeList(list); }

lumo_status lumo_get_recording_devices(lumo_media* media, lumo_list** list) {
  return ForwardList(media, Operation::kGetRecordingDevices, list);
}

int32_t lumo_get_current_recording_device(lumo_media* media, char* buffer, int32_t capacity) {
  return ForwardTextOut(media, Operation::kGetCurrentRecordingDevice, buffer, capacity);
}

lumo_status lumo_set_current_recording_device(lumo_media* media, const char* device, int32_t device_length,
                                              int32_t* result) {
  return ForwardText(media, Operation::kSetCurrentRecordingDevice, device, device_length, result);
}

lumo_status lumo_set_recording_level(lumo_media* media, int32_t level) {
  return Forward(media, Operation::kSetRecordingLevel, {level});
}

lumo_status lumo_get_recording_level(lumo_media* media, int32_t* result) {
  return ForwardResult(media, Operation::kGetRecordingLevel, result);
}

lumo_status lumo_get_playout_devices(lumo_media* media, lumo_list** list) {
  return ForwardList(media, Operation::kGetPlayoutDevices, list);
}

int32_t lumo_get_current_playout_device(lumo_media* media, char* buffer, int32_t capacity) {
  return ForwardTextOut(media, Operation::kGetCurrentPlayoutDevice, buffer, capacity);
}

lumo_status lumo_set_current_playout_device(lumo_media* media, const char* device, int32_t device_length,
                                            int32_t* result) {
  return ForwardText(media, Operation::kSetCurrentPlayoutDevice, device, device_length, result);
}

lumo_status lumo_set_playout_level(lumo_media* media, int32_t level) {
  return Forward(media, Operation::kSetPlayoutLevel, {level});
}

lumo_status lumo_get_playout_level(lumo_media* media, int32_t* result) {
  return ForwardResult(media, Operation::kGetPlayoutLevel, result);
}

lumo_status lumo_get_camera_devices(lumo_media* media, lumo_list** list) {
  return ForwardList(media, Operation::kGetCameraDevices, list);
}

int32_t lumo_get_current_camera(lumo_media* media, char* buffer, int32_t capacity) {
  return ForwardTextOut(media, Operation::kGetCurrentCamera, buffer, capacity);
}

lumo_status lumo_set_current_camera(lumo_media* media, const char* device, int32_t device_length, int32_t* result) {
  return ForwardText(media, Operation::kSetCurrentCamera, device, device_length, result);
}

lumo_status lumo_forward_engine_command_a(lumo_media* media, int32_t a, int32_t b, int32_t* result) {
  return ForwardResult(media, Operation::kForwardEngineCommandA, result, {a, b});
}

lumo_status lumo_forward_engine_command_b(lumo_media* media, int32_t a, int32_t b, int32_t* result) {
  return ForwardResult(media, Operation::kForwardEngineCommandB, result, {a, b});
}

lumo_status lumo_forward_engine_command_c(lumo_media* media, int32_t value, int32_t* result) {
  return ForwardResult(media, Operation::kForwardEngineCommandC, result, {value});
}

lumo_status lumo_get_screen_share_sources(lumo_media* media, int32_t source_type, lumo_list** list) {
  return ForwardList(media, Operation::kGetScreenShareSources, list, {source_type});
}

lumo_status lumo_share_screen_source_a(lumo_media* media, int32_t source_id, const lumo_share_region* region,
                                       int32_t* result) {
  return Share(media, Operation::kShareScreenSourceA, source_id, region, result);
}

lumo_status lumo_share_screen_source_b(lumo_media* media, int32_t source_id, const lumo_share_region* region,
                                       int32_t* result) {
  return Share(media, Operation::kShareScreenSourceB, source_id, region, result);
}

lumo_status lumo_forward_engine_command_d(lumo_media* media, int32_t* result) {
  return ForwardResult(media, Operation::kForwardEngineCommandD, result);
}

lumo_status lumo_forward_engine_command_e(lumo_media* media, int32_t value, int32_t* result) {
  return ForwardResult(media, Operation::kForwardEngineCommandE, result, {value});
}

lumo_status lumo_forward_engine_command_f(lumo_media* media, int32_t a, int32_t b, int32_t c, int32_t* result) {
  return ForwardResult(media, Operation::kForwardEngineCommandF, result, {a, b, c});
}

lumo_status lumo_set_listener(lumo_media* media, const lumo_event_table* table, void* user) {
  return WithHandle<AnySession>(media, [&](Session& session) { return session.SetListener(table, user); });
}

// Queued delivery: the queue lives in the client, with the tables.
lumo_status lumo_dispatch_events(lumo_media* media, int32_t max_events, int32_t timeout_ms,
                                 lumo_dispatch_counts* counts) {
  if (counts != nullptr) {
    *counts = lumo_dispatch_counts{};
  }
  return WithHandle<AnySession>(
      media, [&](Session& session) { return session.DispatchEvents(max_events, timeout_ms, counts); });
}

lumo_status lumo_get_event_handle(lumo_media* media, lumo_event_handle* handle) {
  return WithHandle<AnySession>(media, [&](Session& session) { return session.GetEventHandle(handle); });
}

}  // extern "C"
