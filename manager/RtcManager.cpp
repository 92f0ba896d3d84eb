#include "manager/RtcManager.h"

#include "events/internal/ListenerState.h"
#include "manager/EngineLibrary.h"

#include <algorithm>
#include <utility>

namespace tessaro::lumo {

namespace {

using OrvoRTCSdk::IOrvoEngineAudioDeviceManager;
using OrvoRTCSdk::IOrvoEngineVideoDeviceManager;
using OrvoRTCSdk::OrvoEngine;
using OrvoRTCSdk::OrvoEngineLogLevel;

// The one fixed configuration value: the engine's video capture mode.
constexpr char kEngineConfiguration[] = R"({"user_specified_video_capture_mode" : "ds2"})";
static_assert(sizeof(kEngineConfiguration) - 1 == 45);

// Host log levels 0..4; values outside are clamped to the nearest end.
OrvoEngineLogLevel EngineLogLevel(int hostLevel) {
  constexpr OrvoEngineLogLevel kLevels[] = {OrvoEngineLogLevel::kWarning, OrvoEngineLogLevel::kWarning,
                                            OrvoEngineLogLevel::kInfo, OrvoEngineLogLevel::kDebug,
                                            OrvoEngineLogLevel::kVerbose};
  return kLevels[std::clamp(hostLevel, 0, 4)];
}

// The engine belongs to the engine library and is never destroyed.
struct KeepEngine {
  void operator()(OrvoEngine*) const noexcept {}
};

// Device managers are handed back to the engine, never deleted.
struct GiveBack {
  template <typename DeviceManager>
  void operator()(DeviceManager* deviceManager) const noexcept {
    if (deviceManager != nullptr) {
      deviceManager->Release();
    }
  }
};

template <typename DeviceManager>
using HeldDeviceManager = std::unique_ptr<DeviceManager, GiveBack>;

}  // namespace

RtcManager::RtcManager() : listener(std::make_unique<internal::ListenerState>()) {}

RtcManager::~RtcManager() {
  // The engine outlives the manager: stop it from calling a destroyed listener.
  // The device managers are given back by the members' destructors, video first.
  if (engine) {
    engine->SetEngineEventListener(nullptr);
  }
}

void* RtcManager::DeletingDestructorSlot(unsigned flags) {
  void* const self = this;
  if ((flags & 1U) != 0) {
    delete this;
  } else {
    this->~RtcManager();
  }
  // The address only, as Microsoft's scalar deleting destructor returns `this`;
  // nothing reads through it.
  return self;  // NOLINT(clang-analyzer-cplusplus.NewDelete)
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the host interface fixes the folder as taken by value.
void RtcManager::Init(std::string logDirPath, int logLevel) {
  if (inited) {
    startUp.ran = false;
    return;
  }
  inited = true;
  startUp = StartUp{};
  startUp.ran = true;
  startUp.logFolderResult = OrvoEngine::SetLogDirPath(logDirPath.c_str());
  OrvoEngine::SetLogLevel(EngineLogLevel(logLevel));

  OrvoEngine* created = OrvoEngine::Create(kEngineConfiguration);
  startUp.engineCreated = created != nullptr;
  if (created == nullptr || startUp.logFolderResult != 0) {
    startUp.logFolder = std::move(logDirPath);  // not read again: moved, no allocation
    startUp.engineLibrary = EngineLibraryFile();
  }
  if (created == nullptr) {
    // Without an engine the manager keeps none, gives earlier device managers back
    // and lets a later Init try again; commands answer as before any Init.
    engine.reset();
    audioDeviceManager.reset();
    videoDeviceManager.reset();
    inited = false;
    return;
  }
  engine = std::shared_ptr<OrvoEngine>(created, KeepEngine{});

  engine->SetEngineEventListener(static_cast<OrvoRTCSdk::OrvoEngineEventListener*>(this));
  engine->SetStartupOptionA(1);
  engine->SetStartupOptionB(0);
  // Each device manager is held as soon as it is obtained, so that whatever fails
  // afterwards (the second query, or memory for a reference) gives it back.
  void* audio = nullptr;
  engine->QueryDeviceManager(OrvoRTCSdk::kAudioDeviceManagerKind, &audio);
  HeldDeviceManager<IOrvoEngineAudioDeviceManager> heldAudio(static_cast<IOrvoEngineAudioDeviceManager*>(audio));
  void* video = nullptr;
  engine->QueryDeviceManager(OrvoRTCSdk::kVideoDeviceManagerKind, &video);
  HeldDeviceManager<IOrvoEngineVideoDeviceManager> heldVideo(static_cast<IOrvoEngineVideoDeviceManager*>(video));

  std::shared_ptr<IOrvoEngineAudioDeviceManager> audioReference(std::move(heldAudio));
  std::shared_ptr<IOrvoEngineVideoDeviceManager> videoReference(std::move(heldVideo));
  // Replacing a reference gives the earlier device manager back: audio, then video.
  audioDeviceManager = std::move(audioReference);
  videoDeviceManager = std::move(videoReference);

  engine->SetStartupOptionC(0);
}

void RtcManager::Uninit() { inited = false; }

}  // namespace tessaro::lumo
