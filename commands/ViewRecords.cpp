/*
 * Builds both view records through one helper that starts from zeroes, so they differ only in
 * window and display mode.
 */
#include "commands/ViewRecords.h"

#include <cstdint>

namespace tessaro::lumo {

namespace {

constexpr std::int32_t kAttachedDisplayMode = 2;
constexpr std::int32_t kClearedDisplayMode = 0;
// Set when detaching too, so this flag cannot tell the two forms apart.
constexpr std::uint8_t kEnabled = 1;

OrvoRTCSdk::EngineViewInfo ViewInfo(void* view, std::int32_t displayMode) {
  OrvoRTCSdk::EngineViewInfo info{};  // every word the engine expects zero is zero
  info.viewHandle = view;
  info.displayMode = displayMode;
  info.enableFlag = kEnabled;
  return info;
}

}  // namespace

OrvoRTCSdk::EngineViewInfo AttachingViewInfo(void* view) { return ViewInfo(view, kAttachedDisplayMode); }

// Not equal to AttachingViewInfo(nullptr), whose displayMode is 2, not 0.
OrvoRTCSdk::EngineViewInfo ClearedViewInfo() { return ViewInfo(nullptr, kClearedDisplayMode); }

}  // namespace tessaro::lumo
