// example-host: a host program built against the installed LumoMedia package,
// linked to lumo_media (no run-time loading), run on the stand-in engine.
//
// With the real engine, drop the two simengine calls and the link to
// LumoMedia::OrvoRTCSdk's control interface: the rest stays as it is.
#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>

#include "CallClient.h"
#include "entry/LumoMedia.h"
#include "simengine/SimControl.h"

namespace {

// Stands in for the host's own windows: a distinct handle per remote user.
void* WindowFor(const std::string& userId) {
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x1000 + userId.size()));
}

int Fail(const std::string& problem) {
  std::cout << "example-host: " << problem << '\n';
  return 1;
}

}  // namespace

int main() {
  simengine::SetBehaviour(true);  // the stand-in answers like a small engine

  tessaro::lumo::RtcManager* manager = CreateInstance();
  auto client = std::make_shared<example::CallClient>(*manager, WindowFor);
  manager->SetListener(client);  // before Init: no event is missed
  manager->Init("example-logs", 1);

  const auto cameras = manager->GetCameraDevices();
  std::cout << "cameras: " << cameras.size() << '\n';
  for (const auto& [id, name] : cameras) {
    std::cout << "  " << id << "  " << name << '\n';
  }
  if (!cameras.empty() && manager->SetCurrentCamera(cameras.front().first) != 0) {
    return Fail("the camera could not be selected");
  }
  manager->SetLocalView(reinterpret_cast<void*>(std::uintptr_t{0x100}));
  std::cout << "StartPreview: " << manager->StartPreview() << '\n';

  client->Join("example-room", "example-user");
  const bool ready = client->HandleEventsUntil([&] { return client->Joined() && !client->ShownUsers().empty(); },
                                               std::chrono::seconds(10));
  if (!ready) {
    return Fail("no join result or no remote user within 10 s");
  }
  std::cout << "joined; showing " << client->ShownUsers().front() << '\n';
  std::cout << "LeaveChannel: " << client->Leave() << '\n';

  manager->SetListener(nullptr);
  ReleaseInstance(manager);
  simengine::StopEngineThreads();  // before the libraries are unloaded at exit
  std::cout << "example-host: done\n";
  return 0;
}
