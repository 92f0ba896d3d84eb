/*
 * Turns the host's records into the manager's own types, working on a CopyRecord copy so that a
 * shorter record from an older host reads as zeros past its end.
 */
#include "capi/Records.h"

#include <string>
#include <utility>

#include "capi/Texts.h"

namespace tessaro::lumo::capi {

lumo_status ReadJoinInfo(const lumo_join_info* in, JoinInfo& info) {
  lumo_join_info record;
  const lumo_status status = CopyRecord(in, LUMO_JOIN_INFO_SIZE_V1, record);
  if (status != LUMO_OK) {
    return status;
  }
  const std::pair<const lumo_text*, std::string*> texts[] = {
      {&record.text_a, &info.textA}, {&record.text_b, &info.textB}, {&record.text_c, &info.textC},
      {&record.text_d, &info.textD}, {&record.text_e, &info.textE}, {&record.list_item, &info.listItem}};
  // The first text that fails ends the read; texts before it are already stored in info, while
  // number is not.
  for (const auto& [text, field] : texts) {
    const lumo_status textStatus = ReadText(*text, *field);
    if (textStatus != LUMO_OK) {
      return textStatus;
    }
  }
  info.number = record.number;
  return LUMO_OK;
}

lumo_status ReadShareRegion(const lumo_share_region* in, ShareRegion& region) {
  lumo_share_region record;
  const lumo_status status = CopyRecord(in, LUMO_SHARE_REGION_SIZE_V1, record);
  if (status == LUMO_OK) {
    // Any non-zero flag counts as true; region stays untouched on failure.
    region = ShareRegion{record.flag != 0, record.value1, record.value2, record.value3, record.value4};
  }
  return status;
}

}  // namespace tessaro::lumo::capi
