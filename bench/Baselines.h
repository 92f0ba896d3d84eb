// The baselines: what a hand-written, unguarded version of each hot path does,
// built with the same flags as the library. Each is defined in its own unit, as
// the library's code is, so neither side is inlined into the benchmark loop.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/OrvoEngine.h"
#include "events/RtcMediaEventListener.h"
#include "manager/RtcMediaManager.h"

namespace lumo_bench {

// An engine listener that relays two events through a plain weak reference:
// weak_ptr::lock(), the event's temporaries, one virtual call on the host.
class UnguardedRelay final : public OrvoRTCSdk::OrvoEngineEventListener {
 public:
  void SetListener(const std::shared_ptr<tessaro::lumo::RtcMediaEventListener>& host) { host_ = host; }

  void OnJoinChannelResult(int result, const char* channel, int elapsed) override;
  // Reserves once and appends every entry, each built in place.
  void OnEntryListEvent(const OrvoRTCSdk::EngineEventEntry* entries, int count, int a) override;

 private:
  std::weak_ptr<tessaro::lumo::RtcMediaEventListener> host_;
};

// The limit of any relay: the event's text built and one virtual call on the host,
// through a plain pointer that keeps nothing alive. It does not keep the contract
// (a host that drops its listener would be called after its destruction); it
// shows how far the contract itself sits from the bare call.
class FloorRelay final : public OrvoRTCSdk::OrvoEngineEventListener {
 public:
  void SetListener(tessaro::lumo::RtcMediaEventListener* host) { host_ = host; }

  void OnJoinChannelResult(int result, const char* channel, int elapsed) override;

 private:
  tessaro::lumo::RtcMediaEventListener* host_ = nullptr;
};

// The obvious safe design: a std::mutex around the weak reference, taken by every
// event for its weak_ptr::lock() and by every SetListener.
class MutexRelay final : public OrvoRTCSdk::OrvoEngineEventListener {
 public:
  void SetListener(const std::shared_ptr<tessaro::lumo::RtcMediaEventListener>& host);

  void OnJoinChannelResult(int result, const char* channel, int elapsed) override;

 private:
  std::mutex mutex_;
  std::weak_ptr<tessaro::lumo::RtcMediaEventListener> host_;
};

// The other obvious safe design: std::atomic<std::weak_ptr>, load() then lock().
class AtomicWeakRelay final : public OrvoRTCSdk::OrvoEngineEventListener {
 public:
  void SetListener(const std::shared_ptr<tessaro::lumo::RtcMediaEventListener>& host) { host_.store(host); }

  void OnJoinChannelResult(int result, const char* channel, int elapsed) override;

 private:
  std::atomic<std::weak_ptr<tessaro::lumo::RtcMediaEventListener>> host_;
};

// The list calls of GetRecordingDevices, made by hand on the device manager.
std::vector<tessaro::lumo::ListEntry> RecordingDevicesByHand(OrvoRTCSdk::IOrvoEngineAudioDeviceManager& devices);

// The engine calls of StartPreview with profile 1, made by hand.
int StartPreviewByHand(OrvoRTCSdk::OrvoEngine& engine, void* view);

// The engine calls of JoinChannel, made by hand, with the two text arrays on the
// heap as the engine's join takes them.
void JoinChannelByHand(OrvoRTCSdk::OrvoEngine& engine, const tessaro::lumo::JoinInfo& info);

}  // namespace lumo_bench
