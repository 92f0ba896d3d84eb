// Host operations on an initialised manager over the do-nothing engine, against
// the same engine calls made by hand. The library is called through the host
// interface, as a host calls it.
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/Baselines.h"
#include "bench/Comparison.h"
#include "bench/NullEngine.h"
#include "manager/RtcManager.h"

namespace lumo_bench {
namespace {

// The row name "devices_64" in CommandComparisons repeats this number as text, so the two have to
// change together.
constexpr int kDeviceCount = 64;

// Device texts that fit std::string's own buffer, so the lists' own storage is
// the only allocation.
std::vector<DeviceTexts> MakeDevices() {
  std::vector<DeviceTexts> devices;
  devices.reserve(kDeviceCount);
  // The longest texts come from the two-digit indexes: i = 63 gives "Microphone 63", 13
  // characters, and "usb:63", 6 characters.
  for (int i = 0; i < kDeviceCount; ++i) {
    devices.push_back({"Microphone " + std::to_string(i), "usb:" + std::to_string(i)});
  }
  return devices;
}

// The fixture behind both sides of each row. Its default member initialisers run before the
// constructor body, so `devices` is already filled when its address goes to the engine's lists.
// `devices` is also declared before `manager` and therefore destroyed after it.
struct Commands {
  Commands() {
    SetDeviceListItems(&devices);
    manager.Init("logs", 2);
    manager.SetLocalView(&window);
    engine = OrvoRTCSdk::OrvoEngine::Create("");
    void* audioDevices = nullptr;
    engine->QueryDeviceManager(OrvoRTCSdk::kAudioDeviceManagerKind, &audioDevices);
    // QueryDeviceManager stores a pointer to exactly this interface type behind the void*, so the
    // cast back has to name the same type.
    audio = static_cast<OrvoRTCSdk::IOrvoEngineAudioDeviceManager*>(audioDevices);
  }

  std::vector<DeviceTexts> devices = MakeDevices();
  tessaro::lumo::RtcManager manager;
  int window = 0;  // stands for the host's window handle
  OrvoRTCSdk::OrvoEngine* engine = nullptr;
  OrvoRTCSdk::IOrvoEngineAudioDeviceManager* audio = nullptr;
  tessaro::lumo::JoinInfo join{"app-id", "token-0001", "channel-0012", "user-0001", "", 4242, "item"};
};

// Built on first use and shared by all rows. The benchmark functions reach it before they read the
// allocation count, so the setup's own allocations stay out of the result.
Commands& TheCommands() {
  static Commands commands;
  return commands;
}

tessaro::lumo::RtcMediaManager* Host() { return Opaque<tessaro::lumo::RtcMediaManager>(&TheCommands().manager); }

void DevicesLibrary(benchmark::State& state) {
  tessaro::lumo::RtcMediaManager* host = Host();
  const std::uint64_t before = AllocationsOnThisThread();
  for (auto _ : state) {
    // The vector dies at the end of each iteration, so the time covers building and freeing the
    // list. DoNotOptimize on its data keeps the compiler from dropping the work.
    std::vector<tessaro::lumo::ListEntry> devices = host->GetRecordingDevices();
    benchmark::DoNotOptimize(devices.data());
  }
  ReportAllocations(state, before);
}

void DevicesBaseline(benchmark::State& state) {
  OrvoRTCSdk::IOrvoEngineAudioDeviceManager* audio = Opaque(TheCommands().audio);
  const std::uint64_t before = AllocationsOnThisThread();
  for (auto _ : state) {
    std::vector<tessaro::lumo::ListEntry> devices = RecordingDevicesByHand(*audio);
    benchmark::DoNotOptimize(devices.data());
  }
  ReportAllocations(state, before);
}

void PreviewLibrary(benchmark::State& state) {
  tessaro::lumo::RtcMediaManager* host = Host();
  const std::uint64_t before = AllocationsOnThisThread();
  for (auto _ : state) {
    benchmark::DoNotOptimize(host->StartPreview());
  }
  ReportAllocations(state, before);
}

void PreviewBaseline(benchmark::State& state) {
  OrvoRTCSdk::OrvoEngine* engine = Opaque(TheCommands().engine);
  // The same address that the fixture passed to SetLocalView, so the library and the hand-made
  // calls work with one view.
  void* window = &TheCommands().window;
  const std::uint64_t before = AllocationsOnThisThread();
  for (auto _ : state) {
    benchmark::DoNotOptimize(StartPreviewByHand(*engine, window));
  }
  ReportAllocations(state, before);
}

void JoinLibrary(benchmark::State& state) {
  tessaro::lumo::RtcMediaManager* host = Host();
  const tessaro::lumo::JoinInfo& join = TheCommands().join;
  const std::uint64_t before = AllocationsOnThisThread();
  for (auto _ : state) {
    host->JoinChannel(join);
  }
  ReportAllocations(state, before);
}

void JoinBaseline(benchmark::State& state) {
  OrvoRTCSdk::OrvoEngine* engine = Opaque(TheCommands().engine);
  const tessaro::lumo::JoinInfo& join = TheCommands().join;
  const std::uint64_t before = AllocationsOnThisThread();
  for (auto _ : state) {
    JoinChannelByHand(*engine, join);
  }
  ReportAllocations(state, before);
}

}  // namespace

// In each row the library's function comes before the baseline. Swapping them would compile, since
// both have the same type, and would invert the comparison. Rows keep the default of one thread,
// which suits the per-thread allocation count.
std::vector<Comparison> CommandComparisons() {
  return {
      {"devices_64", DevicesLibrary, DevicesBaseline},
      {"start_preview", PreviewLibrary, PreviewBaseline},
      {"join_channel", JoinLibrary, JoinBaseline},
  };
}

}  // namespace lumo_bench
