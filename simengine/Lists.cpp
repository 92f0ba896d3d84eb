// The list objects and what the device managers share: handing lists out and
// answering the active device.
#include <mutex>
#include <new>

#include "simengine/Format.h"
#include "simengine/SimObjects.h"

namespace simengine::detail {
namespace {

// The item at `index`, or two empty texts outside the snapshot's items.
OrvoRTCSdk::EngineListItem ItemAt(const ListItems& items, long long index) {
  if (index < 0 || static_cast<unsigned long long>(index) >= items.size()) {
    return {"", ""};
  }
  const auto& [first, second] = items[static_cast<std::size_t>(index)];
  return {first.c_str(), second.c_str()};
}

}  // namespace

ListSnapshot SnapshotOf(const ListConfig& config) {
  return {config.items, config.count.value_or(static_cast<int>(config.items.size()))};
}

int DeviceListImpl::GetCount() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  RecordLocked(state, "GetCount", "", " -> " + std::to_string(snapshot_.count));
  return snapshot_.count;
}

OrvoRTCSdk::EngineListItem* DeviceListImpl::GetItemInto(OrvoRTCSdk::EngineListItem* result, int index) {
  Call("GetItem", Args(index));
  return new (result) OrvoRTCSdk::EngineListItem(ItemAt(snapshot_.items, index));
}

void DeviceListImpl::Release() { RecordRelease(); }

unsigned ScreenSourceListImpl::GetCount() {
  const auto count = static_cast<unsigned>(snapshot_.count);
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  RecordLocked(state, "GetCount", "", " -> " + std::to_string(count));
  return count;
}

OrvoRTCSdk::EngineListItem* ScreenSourceListImpl::GetItemInto(OrvoRTCSdk::EngineListItem* result, unsigned index) {
  Call("GetItem", Args(index));
  return new (result) OrvoRTCSdk::EngineListItem(ItemAt(snapshot_.items, index));
}

void ScreenSourceListImpl::Release() { RecordRelease(); }

OrvoRTCSdk::DeviceList* HandOutDeviceList(SimObject& owner, ListKind kind, std::string_view operation) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  const ListConfig& config = state.List(kind);
  DeviceListImpl* list = nullptr;
  if (!config.null) {
    list = state.Adopt<DeviceListImpl>("devices", ++state.deviceLists, SnapshotOf(config));
  }
  owner.RecordLocked(state, operation, "", Outcome(list));
  return list;
}

OrvoRTCSdk::String ActiveDevice(SimObject& owner, ListKind kind, std::string_view operation) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  owner.RecordLocked(state, operation, "");
  return OrvoRTCSdk::String(state.List(kind).active.c_str());
}

}  // namespace simengine::detail
