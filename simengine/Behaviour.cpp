// The contents the stand-in holds while it behaves like a small engine: device
// lists a host would plausibly see, and the lookups its answers depend on.
#include <algorithm>

#include "simengine/SimControl.h"
#include "simengine/SimState.h"

namespace simengine {

std::vector<std::pair<std::string, std::string>> PlausibleList(ListKind kind) {
  switch (kind) {
    case ListKind::kRecording:
      return {{"audio-in-1", "Built-in Microphone"}, {"audio-in-2", "USB Headset Microphone"}};
    case ListKind::kPlayout:
      return {{"audio-out-1", "Built-in Speakers"}, {"audio-out-2", "USB Headset"}};
    case ListKind::kCamera:
      return {{"camera-1", "Integrated Webcam"}, {"camera-2", "USB HD Camera"}};
    case ListKind::kScreenSources:
      return {{"1", "Screen 1 (1920x1080)"}, {"2", "Screen 2 (2560x1440)"}, {"1001", "Window: Slides"}};
  }
  return {};
}

namespace detail {

void State::ApplyPlausibleContentsLocked() {
  for (const ListKind kind : {ListKind::kRecording, ListKind::kPlayout, ListKind::kCamera, ListKind::kScreenSources}) {
    ListConfig& config = List(kind);
    config = {};
    config.items = PlausibleList(kind);
    if (kind != ListKind::kScreenSources) {
      config.active = config.items.front().first;
    }
  }
  recordingLevel = kInitialLevel;
  playoutLevel = kInitialLevel;
}

bool State::IsListedLocked(ListKind kind, const char* id) const {
  if (id == nullptr) {
    return false;
  }
  const ListItems& items = lists[static_cast<std::size_t>(kind)].items;
  return std::any_of(items.begin(), items.end(), [id](const auto& item) { return item.first == id; });
}

}  // namespace detail
}  // namespace simengine
