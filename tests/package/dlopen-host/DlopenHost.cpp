// A host that loads the installed library at run time, as the README's dlopen
// snippet does, and links nothing of the package: only its headers are used. With
// the test kit installed the library finds the stand-in engine through its own run
// path. The stand-in's C control is loaded afterwards, by path, to switch on its
// small-engine behaviour; the host passes when the join result reached its listener.
//
//   dlopen-host <prefix>/lib/liblumo_media.so.1 <prefix>/lib/lumo_media/testkit/liblumo_sim_control.so
#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "entry/LumoMedia.h"
#include "events/RtcMediaEventListenerBase.h"

namespace {

class JoinWatcher : public tessaro::lumo::RtcMediaEventListenerBase {
 public:
  void OnJoinChannelResult(int result, const std::string& channel, int /*elapsed*/) override {
    joined = result == 0 && channel == "room-7";
  }
  bool joined = false;  // written on the engine thread, read after the stand-in's thread stopped
};

template <typename Function>
Function Find(void* library, const char* name) {
  void* found = dlsym(library, name);
  if (found == nullptr) {
    std::fprintf(stderr, "dlopen-host: no %s: %s\n", name, dlerror());
  }
  return reinterpret_cast<Function>(found);
}

// The file the process loaded under the engine library's name.
std::string LoadedEngine() {
  void* engine = dlopen("libOrvoRTCSdk.so", RTLD_NOW | RTLD_NOLOAD);
  link_map* map = nullptr;
  if (engine == nullptr || dlinfo(engine, RTLD_DI_LINKMAP, &map) != 0) {
    return "(none)";
  }
  std::string path = map->l_name;
  dlclose(engine);
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s LIBLUMO_MEDIA CONTROL_LIBRARY\n", argv[0]);
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "dlopen-host: %s\n", dlerror());
    return 1;
  }
  std::printf("dlopen-host: loaded %s; engine library %s\n", argv[1], LoadedEngine().c_str());
  auto create = Find<CreateInstanceFunction>(library, "CreateInstance");
  auto release = Find<ReleaseInstanceFunction>(library, "ReleaseInstance");
  void* control = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
  if (control == nullptr) {
    std::fprintf(stderr, "dlopen-host: %s\n", dlerror());
    return 1;
  }
  auto setBehaviour = Find<void (*)(std::int32_t)>(control, "simc_set_behaviour");
  auto stopEngineThreads = Find<void (*)()>(control, "simc_stop_engine_threads");
  if (create == nullptr || release == nullptr || setBehaviour == nullptr || stopEngineThreads == nullptr) {
    return 1;
  }

  setBehaviour(1);
  tessaro::lumo::RtcManager* manager = create();
  auto watcher = std::make_shared<JoinWatcher>();
  manager->SetListener(watcher);
  manager->Init("logs", 2);
  tessaro::lumo::JoinInfo info;
  info.textC = "room-7";
  manager->JoinChannel(info);
  stopEngineThreads();  // delivers the join result queued on the stand-in's thread
  const int left = manager->LeaveChannel();
  manager->SetListener(nullptr);
  release(manager);
  stopEngineThreads();
  std::printf("dlopen-host: join result %s, leave answered %d\n", watcher->joined ? "received" : "missing", left);
  return watcher->joined && left == 0 ? 0 : 1;
}
