// The shapes of the exported functions in process: check the handle and the
// arguments, run the manager's operation, turn its answer (or an exception) into
// the C result.
#pragma once

#include <cstdint>
#include <string>

#include "capi/Boundary.h"
#include "manager/RtcManager.h"

namespace tessaro::lumo::capi {

// In process the handle is the manager itself, as CreateInstance returned it,
// and every call may run on it.
struct InProcess {
  using Target = RtcManager;
  static lumo_status Admit(RtcManager& /*manager*/) noexcept { return LUMO_OK; }
};

// WithHandle on the manager: `operation(manager)` returns a lumo_status.
template <typename Operation>
lumo_status WithManager(lumo_media* media, Operation&& operation) noexcept {
  return WithHandle<InProcess>(media, operation);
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

// The manager's text `getter` into the host's buffer.
inline std::int32_t ManagerText(lumo_media* media, char* buffer, std::int32_t capacity,
                                std::string (RtcManager::*getter)()) noexcept {
  return WithBuffer<InProcess>(media, buffer, capacity,
                               [&](RtcManager& manager) { return WriteText((manager.*getter)(), buffer, capacity); });
}

// The list `operation(manager)` returns, as a new list into *list.
template <typename Operation>
lumo_status ManagerList(lumo_media* media, lumo_list** list, Operation&& operation) noexcept {
  return WithListOut<InProcess>(media, list, [&](RtcManager& manager, lumo_list*& out) {
    out = MakeList(operation(manager));
    return LUMO_OK;
  });
}

}  // namespace tessaro::lumo::capi
