#include "entry/LumoMedia.h"

#include <memory>
#include <mutex>

using tessaro::lumo::RtcManager;

RtcManager* CreateInstance() {
  // Both statics are constant-initialised: loading the library runs no code of
  // ours. The instance's destructor is registered on the first call and runs when
  // the library is unloaded; it is the only counted reference to the manager.
  static std::shared_ptr<RtcManager> instance;
  static std::once_flag created;
  std::call_once(created, [] { instance = std::shared_ptr<RtcManager>(new RtcManager()); });
  const std::shared_ptr<RtcManager> held = instance;
  return held.get();
}

void ReleaseInstance(RtcManager* manager) {
  if (manager != nullptr) {
    manager->Uninit();
  }
}
