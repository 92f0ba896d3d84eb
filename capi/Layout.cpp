// The layouts of the C interface's records as hosts of every compiler see them:
// pinned for the 32-bit targets (Windows, where a 64-bit integer is aligned to 8,
// and Linux, where it is aligned to 4) and for 64-bit Linux. A change here breaks
// every host built against an earlier header.
#include <cstddef>

#include "capi/lumo_media_c.h"

namespace {

constexpr bool k32Bit = sizeof(void*) == 4;
#if defined(_WIN32)
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif
#if defined(_WIN32)
// A 4-byte size and five 8-byte texts end at 44; on Windows the 64-bit number must start at a
// multiple of 8, hence 48. On 32-bit Linux it can stay at 44, and on 64-bit Linux the padded size
// and five 16-byte texts end at 88.
constexpr std::size_t kJoinNumberOffset = 48;
#else
constexpr std::size_t kJoinNumberOffset = k32Bit ? 44 : 88;
#endif

static_assert(sizeof(lumo_text) == (k32Bit ? 8 : 16));
static_assert(offsetof(lumo_join_info, text_a) == (k32Bit ? 4 : 8));
static_assert(offsetof(lumo_join_info, number) == kJoinNumberOffset);
static_assert(offsetof(lumo_join_info, list_item) == kJoinNumberOffset + 8);
static_assert(sizeof(lumo_join_info) == kJoinNumberOffset + 8 + sizeof(lumo_text));
static_assert(LUMO_JOIN_INFO_SIZE_V1 == sizeof(lumo_join_info));

static_assert(sizeof(lumo_share_region) == 24 && offsetof(lumo_share_region, value4) == 20);
static_assert(LUMO_SHARE_REGION_SIZE_V1 == sizeof(lumo_share_region));

// The size, padded to a pointer, comes first and this callback is the 27th behind it: offset 108
// with 4-byte pointers, 216 with 8-byte ones.
static_assert(offsetof(lumo_event_table, on_screen_share_publish_state_changed) ==
              (k32Bit ? 4 : 8) + 26 * sizeof(void*));
static_assert(LUMO_EVENT_TABLE_SIZE_V1 == (k32Bit ? 4 : 8) + 27 * sizeof(void*));
static_assert(offsetof(lumo_event_table, delivery) == LUMO_EVENT_TABLE_SIZE_V1);
static_assert(offsetof(lumo_event_table, notify_window) == LUMO_EVENT_TABLE_SIZE_V1 + (k32Bit ? 12 : 16));
static_assert(LUMO_EVENT_TABLE_SIZE_V2 == LUMO_EVENT_TABLE_SIZE_V1 + (k32Bit ? 20 : 28));
// With 8-byte pointers the second version ends at 252, in front of 4 bytes of padding, and this
// callback starts at 256. A host whose size says 252 or 256 therefore leaves it null after
// CopyRecord.
static_assert(offsetof(lumo_event_table, on_engine_lost) ==
              (k32Bit ? LUMO_EVENT_TABLE_SIZE_V2 : LUMO_EVENT_TABLE_SIZE_V2 + 4));
static_assert(LUMO_EVENT_TABLE_SIZE_V3 == sizeof(lumo_event_table));

// One 4-byte count and two 8-byte ones: 20 bytes where those align to 4, else 24 with a gap after
// the first.
static_assert(sizeof(lumo_dispatch_counts) == (k32Bit && !kWindows ? 20 : 24) &&
              offsetof(lumo_dispatch_counts, dropped) == (k32Bit && !kWindows ? 4 : 8));

static_assert(sizeof(lumo_list_item) == (k32Bit ? 16 : 32) && offsetof(lumo_list_item, second) == (k32Bit ? 8 : 16));
static_assert(sizeof(lumo_list) == (k32Bit ? 8 : 16) && offsetof(lumo_list, items) == (k32Bit ? 4 : 8));

static_assert(sizeof(lumo_event_entry) == (k32Bit ? 20 : 24) &&
              offsetof(lumo_event_entry, value2) == (k32Bit ? 16 : 20));
static_assert(sizeof(lumo_event_record_a) == 120 && sizeof(lumo_event_record_b) == 16 &&
              sizeof(lumo_event_record_c) == 20);
// Six 4-byte values behind a pointer and a length make 36 bytes on a 64-bit target, padded to 40;
// the seventh value of the other record fills that padding.
static_assert(sizeof(lumo_text_event_record_a) == (k32Bit ? 32 : 40) &&
              offsetof(lumo_text_event_record_a, values) == (k32Bit ? 8 : 12));
static_assert(sizeof(lumo_text_event_record_b) == (k32Bit ? 36 : 40) &&
              offsetof(lumo_text_event_record_b, values) == (k32Bit ? 8 : 12));

}  // namespace
