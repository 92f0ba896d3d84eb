// A host that links lumo_media and never the engine: it takes the manager, checks
// the installed version header and gives the manager back.
#include <cstdio>

#include "entry/LumoMedia.h"
#include "entry/LumoMediaVersion.h"

int main() {
  tessaro::lumo::RtcManager* manager = CreateInstance();
  const bool same = manager == CreateInstance();
  ReleaseInstance(manager);
  std::printf("production-host: lumo_media %s (%d.%d.%d), one manager: %s\n", LUMO_MEDIA_VERSION_STRING,
              LUMO_MEDIA_VERSION_MAJOR, LUMO_MEDIA_VERSION_MINOR, LUMO_MEDIA_VERSION_PATCH, same ? "yes" : "no");
  return same ? 0 : 1;
}
