#include "commands/ListConversion.h"

#include <memory>
#include <utility>

namespace tessaro::lumo {

namespace {

// Hands an engine list object back when its owner goes out of scope.
struct ReleaseList {
  template <typename List>
  void operator()(List* list) const {
    list->Release();
  }
};

template <typename List>
using OwnedList = std::unique_ptr<List, ReleaseList>;

// The characters of an engine text, empty if it yields none.
const char* CharactersOf(const OrvoRTCSdk::String& text) {
  const char* characters = text.c_str();
  return characters != nullptr ? characters : "";
}

}  // namespace

std::string TextOf(const OrvoRTCSdk::String& text) { return CharactersOf(text); }

std::vector<ListEntry> TakeDeviceList(OrvoRTCSdk::DeviceList* list) {
  std::vector<ListEntry> entries;
  if (list == nullptr) {
    return entries;
  }
  const OwnedList<OrvoRTCSdk::DeviceList> owned(list);
  const int count = list->GetCount();
  for (int index = 0; index < count; ++index) {
    const OrvoRTCSdk::EngineListItem item = list->GetItem(index);
    // Each entry's strings are built in place from the item's characters.
    entries.emplace_back(CharactersOf(item.first), CharactersOf(item.second));
  }
  return entries;
}

std::vector<ListEntry> TakeScreenSourceList(OrvoRTCSdk::ScreenSourceList* list) {
  std::vector<ListEntry> entries;
  if (list == nullptr) {
    return entries;
  }
  const OwnedList<OrvoRTCSdk::ScreenSourceList> owned(list);
  if (list->GetCount() == 0) {
    return entries;
  }
  unsigned index = 0;
  do {
    // Each fetch's item, with its two engine strings, is destroyed right after its text is copied.
    std::string first = TextOf(list->GetItem(index).first);
    std::string second = TextOf(list->GetItem(index).second);
    entries.emplace_back(std::move(first), std::move(second));
    ++index;
  } while (index < list->GetCount());
  return entries;
}

}  // namespace tessaro::lumo
