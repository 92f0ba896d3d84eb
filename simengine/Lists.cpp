// The list objects and what the device managers share: handing lists out and
// answering the active device.
#include <cstdlib>
#include <mutex>
#include <new>

#include "simengine/SimObjects.h"
#include "transcript/Format.h"
#include "transcript/Replay.h"

namespace simengine::detail {

using transcript::Args;
using transcript::Replayed;

namespace {

// The item at `index`, or two empty texts outside the snapshot's items.
OrvoRTCSdk::EngineListItem ItemAt(const ListItems& items, long long index) {
  // Both ends are checked: with two items, 0 and 1 are valid, while -1 and 2 give empty texts.
  // This is also what a caller gets when SetListCount promises more items than there are.
  if (index < 0 || static_cast<unsigned long long>(index) >= items.size()) {
    return {"", ""};
  }
  const auto& [first, second] = items[static_cast<std::size_t>(index)];
  return {first.c_str(), second.c_str()};
}

// GetCount's answer: the recorded one while replaying, else the snapshot's. The
// caller holds the state lock.
int ReplayedCount(const std::string& list, int count) {
  const auto replayed = Replayed(list, "GetCount", "");
  // atoi answers 0 for a recorded text that does not begin with a number.
  return replayed ? std::atoi(replayed->outcome.c_str()) : count;
}

// GetItem's answer, recorded on `list`: the recorded item while replaying.
OrvoRTCSdk::EngineListItem ItemFor(SimObject& list, const ListItems& items, long long index,
                                   const std::string& arguments) {
  // Takes the state lock itself, so the GetItemInto methods must call it without holding that
  // lock.
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  list.RecordLocked(state, "GetItem", arguments);
  if (const auto replayed = Replayed(list.name(), "GetItem", arguments)) {
    const auto item = replayed->item.value_or(std::pair<std::string, std::string>());
    return {item.first.c_str(), item.second.c_str()};
  }
  return ItemAt(items, index);
}

}  // namespace

ListSnapshot SnapshotOf(const ListConfig& config) {
  // A configured count wins over the real one. With two items and no count the list answers 2;
  // with a count of 5 it answers 5, and items 2 to 4 are empty.
  return {config.items, config.count.value_or(static_cast<int>(config.items.size()))};
}

int DeviceListImpl::GetCount() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  const int count = ReplayedCount(name(), snapshot_.count);
  RecordLocked(state, "GetCount", "", " -> " + std::to_string(count));
  return count;
}

OrvoRTCSdk::EngineListItem* DeviceListImpl::GetItemInto(OrvoRTCSdk::EngineListItem* result, int index) {
  // Builds the item in storage the caller provides and answers that same address, so nothing is
  // allocated here for the item object itself. `result` must point to memory large enough and
  // aligned for an EngineListItem.
  return new (result) OrvoRTCSdk::EngineListItem(ItemFor(*this, snapshot_.items, index, Args(index)));
}

void DeviceListImpl::Release() { RecordRelease(); }

unsigned ScreenSourceListImpl::GetCount() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  // Converted before it is recorded, so trace and caller see the same number. A configured count
  // of -1 becomes 4294967295 with a 32-bit unsigned.
  const auto count = static_cast<unsigned>(ReplayedCount(name(), snapshot_.count));
  RecordLocked(state, "GetCount", "", " -> " + std::to_string(count));
  return count;
}

OrvoRTCSdk::EngineListItem* ScreenSourceListImpl::GetItemInto(OrvoRTCSdk::EngineListItem* result, unsigned index) {
  // The unsigned index widens to long long without changing its value, so a huge index stays
  // positive and is rejected by the upper bound in ItemAt.
  return new (result) OrvoRTCSdk::EngineListItem(ItemFor(*this, snapshot_.items, index, Args(index)));
}

void ScreenSourceListImpl::Release() { RecordRelease(); }

// Common to the device list getters of the managers: `owner` supplies the name for trace and
// replay, `kind` picks the configured list. The call is recorded last because its line names the
// list that was made, as in "-> devices1".
OrvoRTCSdk::DeviceList* HandOutDeviceList(SimObject& owner, ListKind kind, std::string_view operation) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  const ListConfig& config = state.List(kind);
  DeviceListImpl* list = nullptr;
  const auto replayed = Replayed(owner.name(), operation, "");
  if (replayed ? !replayed->Null() : !config.null) {
    list = state.Adopt<DeviceListImpl>("devices", ++state.deviceLists, SnapshotOf(config));
  }
  owner.RecordLocked(state, operation, "", Outcome(list));
  return list;
}

OrvoRTCSdk::String ActiveDevice(SimObject& owner, ListKind kind, std::string_view operation) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  owner.RecordLocked(state, operation, "");
  if (const auto replayed = Replayed(owner.name(), operation, "")) {
    // A recorded answer without a text becomes an empty one, so the caller gets a String in any
    // case.
    return OrvoRTCSdk::String(replayed->text.value_or("").c_str());
  }
  // The String is built while the lock is held, so SetActiveDevice cannot change the text halfway.
  return OrvoRTCSdk::String(state.List(kind).active.c_str());
}

}  // namespace simengine::detail
