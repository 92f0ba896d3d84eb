// Lists handed to the host: one block holding the lumo_list, its items and their
// NUL-terminated texts, freed as a whole by lumo_list_free.
#pragma once

#include <vector>

#include "capi/lumo_media_c.h"
#include "manager/RtcMediaManager.h"

namespace tessaro::lumo::capi {

// A new block for `entries`, in their order; throws std::bad_alloc.
lumo_list* MakeList(const std::vector<ListEntry>& entries);
void FreeList(lumo_list* list) noexcept;

}  // namespace tessaro::lumo::capi
