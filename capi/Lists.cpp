/*
 * Packs a list for the host into one malloc block, so that a single free releases it all. MakeList
 * asks BlockSize for the exact total, then lays down the header, the item array and each text in
 * turn, with CopyText moving the write position along. BlockSize and that layout must agree byte
 * for byte, or the copies would run past the block.
 */
#include "capi/Lists.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "capi/Texts.h"

namespace tessaro::lumo::capi {
namespace {

// The block: the list, then the items (aligned for them), then the texts.
constexpr std::size_t kItemsOffset =
    (sizeof(lumo_list) + alignof(lumo_list_item) - 1) / alignof(lumo_list_item) * alignof(lumo_list_item);

// With 8-byte pointers, the single entry "ab", "c" takes 16 bytes for the list, 32 for the item
// and 3 + 2 for the texts with their NULs: 53 in all.
std::size_t BlockSize(const std::vector<ListEntry>& entries) {
  if (entries.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::length_error("list too long for the C interface");
  }
  std::size_t size = kItemsOffset + entries.size() * sizeof(lumo_list_item);
  for (const ListEntry& entry : entries) {
    size += entry.first.size() + entry.second.size() + 2;
  }
  return size;
}

// Copies `text` and a NUL to `cursor`; returns where the next text goes.
char* CopyText(const std::string& text, char* cursor, const char*& data, std::int32_t& length) {
  std::memcpy(cursor, text.data(), text.size());
  cursor[text.size()] = '\0';
  data = cursor;
  length = LengthOf(text);
  return cursor + text.size() + 1;
}

}  // namespace

lumo_list* MakeList(const std::vector<ListEntry>& entries) {
  const std::size_t size = BlockSize(entries);
  auto* block = static_cast<unsigned char*>(std::malloc(size));
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  auto* list = new (block) lumo_list{static_cast<std::int32_t>(entries.size()), nullptr};
  auto* items = reinterpret_cast<lumo_list_item*>(block + kItemsOffset);
  // Characters need no alignment, so the texts start right behind the last item.
  char* cursor = reinterpret_cast<char*>(items + entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    lumo_list_item* item = new (items + i) lumo_list_item{};
    cursor = CopyText(entries[i].first, cursor, item->first, item->first_length);
    cursor = CopyText(entries[i].second, cursor, item->second, item->second_length);
  }
  list->items = items;
  return list;
}

// The C records have no destructors to run, and std::free ignores null.
void FreeList(lumo_list* list) noexcept { std::free(list); }

}  // namespace tessaro::lumo::capi
