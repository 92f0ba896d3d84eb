// A host that loads lumo_media at run time, starts and stops the engine 1,000
// times through one manager (a few commands each time), then unloads the library
// and checks that it is really gone. Run under valgrind
// by ./dev.sh leaks: whatever the library leaks over the cycles shows there.
#include <cstdio>
#include <string>

#include "entry/LumoMedia.h"
#include "tests/support/LoadedLibrary.h"

namespace {

constexpr int kCycles = 1000;

void Cycle(tessaro::lumo::RtcManager& manager, ReleaseInstanceFunction release, int cycle) {
  manager.Init("logs/cycle" + std::to_string(cycle), cycle % 7 - 1);
  manager.SetLocalView(reinterpret_cast<void*>(0x10));
  manager.StartPreview();
  tessaro::lumo::JoinInfo info;
  info.textA = "a text long enough to need a block of its own";
  info.textC = "channel";
  info.listItem = "item";
  manager.JoinChannel(info);
  manager.GetRecordingDevices();
  manager.GetCurrentCamera();
  manager.GetScreenShareSources(2);
  manager.SetRemoteView("user" + std::to_string(cycle % 10), nullptr);
  manager.LeaveChannel();
  if (cycle % 2 == 0) {
    manager.Uninit();
  } else {
    release(&manager);
  }
}

}  // namespace

int main() {
  lumo_test::LoadedLibrary library(LUMO_MEDIA_PATH);
  if (!library.loaded()) {
    std::fprintf(stderr, "cannot load %s: %s\n", LUMO_MEDIA_PATH, library.error().c_str());
    return 1;
  }
  const CreateInstanceFunction create = library.createInstance();
  const ReleaseInstanceFunction release = library.releaseInstance();
  if (create == nullptr || release == nullptr) {
    std::fprintf(stderr, "the entry points are missing\n");
    return 1;
  }
  tessaro::lumo::RtcManager* manager = create();
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    Cycle(*manager, release, cycle);
  }
  library.Unload();
  if (lumo_test::LoadedLibrary::IsMapped(LUMO_MEDIA_PATH)) {
    std::fprintf(stderr, "the library stayed loaded after dlclose\n");
    return 1;
  }
  // The stand-in engine may stay: GNU unique symbols from the standard library's
  // templates pin it, and its never-destroyed state then stays reachable.
  std::printf("init-cycles: %d Init/Uninit cycles, then the library unloaded (engine library %s)\n", kCycles,
              lumo_test::LoadedLibrary::IsMapped(ORVO_RTC_PATH) ? "still loaded" : "unloaded too");
  return 0;
}
