// Screen-share sources, sharing a source with a region, and the engine commands
// passed through unchanged. Without an engine: an empty vector or -1, no call.
#include <bit>
#include <cstdint>

#include "commands/ListConversion.h"
#include "manager/RtcManager.h"

namespace tessaro::lumo {

namespace {

// The source type for which the engine's list flag is set.
constexpr int kFlaggedSourceType = 2;

// The host's region in the engine's form: the flag byte as it is, each number as
// the nearest float (ties to even), nothing scaled, clamped or reordered.
OrvoRTCSdk::EngineShareRegion EngineRegionOf(const ShareRegion& region) {
  OrvoRTCSdk::EngineShareRegion engineRegion{};
  engineRegion.flag = std::bit_cast<std::uint8_t>(region.flag);
  engineRegion.value1 = static_cast<float>(region.value1);
  engineRegion.value2 = static_cast<float>(region.value2);
  engineRegion.value3 = static_cast<float>(region.value3);
  engineRegion.value4 = static_cast<float>(region.value4);
  return engineRegion;
}

}  // namespace

int RtcManager::ForwardEngineCommandA(int a, int b) { return engine ? engine->EngineCommandA(a, b) : -1; }

int RtcManager::ForwardEngineCommandB(int a, int b) { return engine ? engine->EngineCommandB(a, b) : -1; }

int RtcManager::ForwardEngineCommandC(int value) { return engine ? engine->EngineCommandC(value) : -1; }

std::vector<ListEntry> RtcManager::GetScreenShareSources(int sourceType) {
  if (!engine) {
    return {};
  }
  return TakeScreenSourceList(engine->GetScreenShareSourceList(sourceType == kFlaggedSourceType));
}

int RtcManager::ShareScreenSourceA(int sourceId, const ShareRegion& region) {
  if (!engine) {
    return -1;
  }
  const OrvoRTCSdk::EngineShareRegion engineRegion = EngineRegionOf(region);
  return engine->ShareSourceWithRegionA(sourceId, &engineRegion);
}

int RtcManager::ShareScreenSourceB(int sourceId, const ShareRegion& region) {
  if (!engine) {
    return -1;
  }
  const OrvoRTCSdk::EngineShareRegion engineRegion = EngineRegionOf(region);
  return engine->ShareSourceWithRegionB(sourceId, &engineRegion);
}

int RtcManager::ForwardEngineCommandD() { return engine ? engine->EngineCommandD() : -1; }

int RtcManager::ForwardEngineCommandE(int value) { return engine ? engine->EngineCommandE(value) : -1; }

int RtcManager::ForwardEngineCommandF(int a, int b, int c) { return engine ? engine->EngineCommandF(a, b, c) : -1; }

}  // namespace tessaro::lumo
