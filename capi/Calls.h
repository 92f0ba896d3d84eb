// The shapes of the exported functions: check the handle and the arguments, run
// the manager's operation, turn its answer (or an exception) into the C result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "capi/Boundary.h"
#include "capi/Lists.h"
#include "capi/Texts.h"

namespace tessaro::lumo::capi {

// `operation(manager)` returns a lumo_status; a NULL handle runs nothing.
template <typename Operation>
lumo_status WithManager(lumo_media* media, Operation&& operation) noexcept {
  if (media == nullptr) {
    return NullHandle();
  }
  return Guarded([&] { return operation(*ManagerOf(media)); });
}

// Like WithManager, with the host's text read first: `operation(manager, text)`.
template <typename Operation>
lumo_status WithText(lumo_media* media, const char* data, std::int32_t length, Operation&& operation) noexcept {
  return WithManager(media, [&](RtcManager& manager) {
    std::string text;
    const lumo_status status = ReadText(data, length, text);
    return status == LUMO_OK ? operation(manager, text) : status;
  });
}

// A text getter into the host's buffer; the buffer is checked before the engine
// is asked.
inline std::int32_t TextOf(lumo_media* media, char* buffer, std::int32_t capacity,
                           std::string (RtcManager::*getter)()) noexcept {
  const lumo_status status = CheckBuffer(buffer, capacity);
  if (status != LUMO_OK) {
    return status;
  }
  return WithManager(media, [&](RtcManager& manager) { return WriteText((manager.*getter)(), buffer, capacity); });
}

// A list getter: *list receives the new list, or NULL on an error.
template <typename Operation>
lumo_status ListOf(lumo_media* media, lumo_list** list, Operation&& operation) noexcept {
  if (list == nullptr) {
    return NullOut("list", "lumo_list*");
  }
  *list = nullptr;
  return WithManager(media, [&](RtcManager& manager) {
    *list = MakeList(operation(manager));
    return LUMO_OK;
  });
}

}  // namespace tessaro::lumo::capi
