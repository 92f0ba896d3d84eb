/*
 * Does by hand the work that the benchmarks time against the library: relaying engine events to a
 * host listener, reading the device list, starting a preview and joining a channel. The relays
 * differ in how they reach the host (a plain pointer, or a weak reference that is bare, behind a
 * mutex or atomic) and build the join result's text the same way. The other functions call the
 * engine or the device manager directly and keep no state between calls.
 */
#include "bench/Baselines.h"

#include <cstddef>
#include <string>

namespace lumo_bench {

using tessaro::lumo::EventEntry;
using tessaro::lumo::ListEntry;

void UnguardedRelay::OnJoinChannelResult(int result, const char* channel, int elapsed) {
  // The shared_ptr keeps the host alive until the call returns, even if its last other owner lets
  // go meanwhile. An expired or unset reference drops the event.
  const std::shared_ptr<tessaro::lumo::RtcMediaEventListener> host = host_.lock();
  if (!host) {
    return;
  }
  host->OnJoinChannelResult(result, channel != nullptr ? std::string(channel) : std::string(), elapsed);
}

void FloorRelay::OnJoinChannelResult(int result, const char* channel, int elapsed) {
  // A null channel reaches the host as empty text, since building a std::string from a null
  // pointer is undefined.
  host_->OnJoinChannelResult(result, channel != nullptr ? std::string(channel) : std::string(), elapsed);
}

void MutexRelay::SetListener(const std::shared_ptr<tessaro::lumo::RtcMediaEventListener>& host) {
  const std::lock_guard<std::mutex> lock(mutex_);
  host_ = host;
}

void MutexRelay::OnJoinChannelResult(int result, const char* channel, int elapsed) {
  std::shared_ptr<tessaro::lumo::RtcMediaEventListener> host;
  {
    // The mutex is held only while the strong reference is taken. The host is called after its
    // release, so a callback may call SetListener without deadlocking on this non-recursive mutex.
    const std::lock_guard<std::mutex> lock(mutex_);
    host = host_.lock();
  }
  if (!host) {
    return;
  }
  host->OnJoinChannelResult(result, channel != nullptr ? std::string(channel) : std::string(), elapsed);
}

void AtomicWeakRelay::OnJoinChannelResult(int result, const char* channel, int elapsed) {
  // load() returns a weak_ptr of its own, so a store on another thread cannot change it before
  // lock() runs.
  const std::shared_ptr<tessaro::lumo::RtcMediaEventListener> host = host_.load().lock();
  if (!host) {
    return;
  }
  host->OnJoinChannelResult(result, channel != nullptr ? std::string(channel) : std::string(), elapsed);
}

void UnguardedRelay::OnEntryListEvent(const OrvoRTCSdk::EngineEventEntry* entries, int count, int a) {
  const std::shared_ptr<tessaro::lumo::RtcMediaEventListener> host = host_.lock();
  if (!host) {
    return;
  }
  std::vector<EventEntry> list;
  // A negative count cast to size_t would become huge and make reserve throw. At zero or below the
  // loop is skipped too, and the host still gets an empty list.
  if (count > 0) {
    list.reserve(static_cast<std::size_t>(count));
  }
  // Each entry is built in place, its text copied once.
  for (int i = 0; i < count; ++i) {
    const OrvoRTCSdk::EngineEventEntry& entry = entries[i];
    EventEntry& converted = list.emplace_back();
    if (const char* text = entry.text.c_str()) {
      converted.text = text;
    }
    converted.flag = entry.flag != 0;
    converted.value1 = entry.value1;
    converted.value2 = entry.value2;
  }
  host->OnEntryListEvent(list, a);
}

std::vector<ListEntry> RecordingDevicesByHand(OrvoRTCSdk::IOrvoEngineAudioDeviceManager& devices) {
  std::vector<ListEntry> entries;
  OrvoRTCSdk::DeviceList* list = devices.GetRecordingDeviceList();
  if (list == nullptr) {
    return entries;
  }
  const int count = list->GetCount();
  for (int i = 0; i < count; ++i) {
    const OrvoRTCSdk::EngineListItem item = list->GetItem(i);
    const char* first = item.first.c_str();
    const char* second = item.second.c_str();
    entries.emplace_back(first != nullptr ? first : "", second != nullptr ? second : "");
  }
  // Released after the last GetItem; the early return above has no list to release.
  list->Release();
  return entries;
}

namespace {

// The attaching view record, built in a function of its own as the library builds
// it. Built inline, g++ -O2 writes its fields with narrow stores and copies it into
// the call's arguments with wide loads that cannot take their data from those
// stores; the stall made the inline version (23 ns) slower than the library's
// (13 ns), so it would flatter the library.
[[gnu::noinline]] OrvoRTCSdk::EngineViewInfo ViewInfoFor(void* view) {
  OrvoRTCSdk::EngineViewInfo viewInfo{};
  viewInfo.viewHandle = view;
  viewInfo.displayMode = 2;
  viewInfo.enableFlag = 1;
  return viewInfo;
}

}  // namespace

// The view and the encoding are set before the preview begins, and only BeginPreview's result is
// returned.
int StartPreviewByHand(OrvoRTCSdk::OrvoEngine& engine, void* view) {
  engine.SetupLocalView(ViewInfoFor(view), OrvoRTCSdk::OrvoEngineVideoTrack::kCamera);
  OrvoRTCSdk::EngineEncodingInfo encoding{};
  encoding.width = 1280;
  encoding.height = 720;
  encoding.frameRate = 30;
  encoding.bitRate = 512;
  engine.SetVideoEncoding(encoding);
  return engine.BeginPreview();
}

void JoinChannelByHand(OrvoRTCSdk::OrvoEngine& engine, const tessaro::lumo::JoinInfo& info) {
  OrvoRTCSdk::OrvoEngine::SetLogLevel(OrvoRTCSdk::OrvoEngineLogLevel::kWarning);
  engine.SetJoinOptionA(1);
  engine.SetJoinOptionB(1);
  engine.SetJoinOptionC(0);
  const char** listA = new const char* [1] { info.listItem.c_str() };
  const char** listB = new const char* [1] { "" };
  OrvoRTCSdk::EngineJoinInfo record{};
  record.textB = info.textB.c_str();
  record.textC = info.textC.c_str();
  record.textA = info.textA.c_str();
  record.textE = info.textE.c_str();
  record.textD = info.textD.c_str();
  record.listA = listA;
  record.listACount = 1;
  record.listB = listB;
  record.listBCount = 1;
  record.number = info.number;
  engine.EnterChannel(record, info.textC.c_str());
  // The record holds bare pointers to these arrays and to info's strings, so the arrays are
  // deleted only after EnterChannel returns.
  delete[] listB;
  delete[] listA;
}

}  // namespace lumo_bench
