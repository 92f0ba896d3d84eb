// The engine's statics and the engine object.
#include <mutex>

#include "simengine/SimObjects.h"
#include "transcript/Format.h"
#include "transcript/Replay.h"
#include "transcript/TranscriptFormat.h"

namespace OrvoRTCSdk {

using simengine::detail::EngineImpl;
using simengine::detail::State;
using simengine::detail::TheState;
using transcript::Args;

// Creates the next engine, or answers null. A running replay decides by whether the recorded
// answer was null; otherwise nullCreate, set by SetNullCreate, decides. The number is the count of
// listed engines plus one, so the first engine is engine1 and the third engine3. The engine goes
// into state.engines in order of creation, which is what EngineAt and LastListener rely on.
OrvoEngine* OrvoEngine::Create(const char* config) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  EngineImpl* engine = nullptr;
  const auto replayed = transcript::Replayed("OrvoEngine", "Create", Args(config), true);
  if (replayed ? !replayed->Null() : !state.nullCreate) {
    engine = state.Adopt<EngineImpl>("engine", static_cast<int>(state.engines.size()) + 1);
    state.engines.push_back(engine);
  }
  // Written after the engine is made, because the line ends with the name of the new object, as in
  // "-> engine1".
  state.trace.push_back("OrvoEngine::Create(" + Args(config) + ")" + simengine::detail::Outcome(engine));
  return engine;
}

void OrvoEngine::SetLogLevel(OrvoEngineLogLevel level) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  state.trace.push_back("OrvoEngine::SetLogLevel(" + Args(level) + ")");
  // The answer is dropped since this operation returns nothing, but the replay still has to be
  // told of the call to match it against the transcript.
  transcript::Replayed("OrvoEngine", "SetLogLevel", Args(level), true);
}

int OrvoEngine::SetLogDirPath(const char* path) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  state.trace.push_back("OrvoEngine::SetLogDirPath(" + Args(path) + ")");
  // The trace line above is written in either case; a replayed answer then takes precedence over
  // the result set with SetResult.
  if (const auto replayed = transcript::Replayed("OrvoEngine", "SetLogDirPath", Args(path), true)) {
    return replayed->Int();
  }
  return state.ResultOf("SetLogDirPath");
}

}  // namespace OrvoRTCSdk

namespace simengine::detail {

using transcript::Args;
using transcript::Decode;
using transcript::ReplayClearTexts;
using transcript::Replayed;
using transcript::ReplayListener;

namespace {

using PublishState = OrvoRTCSdk::OrvoEnginePublishState;

// The screen share's publish state changing from `from` to `to` on `channel`.
EngineImpl::Event PublishStateChange(PublishState from, PublishState to, const std::optional<std::string>& channel) {
  // The channel is captured by value, so the event keeps its text even when the session is cleared
  // before the event is delivered. An empty optional reaches the listener as a null channel.
  return [from, to, channel](OrvoRTCSdk::OrvoEngineEventListener& listener) {
    listener.OnScreenSharePublishStateChanged(from, to, 0, channel ? channel->c_str() : nullptr);
  };
}

}  // namespace

// Makes a new manager object for each successful query, so two audio queries give audio1 and
// audio2. The answer goes out through `result`, while the returned int is independent of it: a
// configured error code can come with a valid manager and the other way round.
int EngineImpl::QueryDeviceManager(int kind, void** result) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  SimObject* manager = nullptr;
  void* answer = nullptr;
  const bool known = kind == OrvoRTCSdk::kAudioDeviceManagerKind || kind == OrvoRTCSdk::kVideoDeviceManagerKind;
  const auto replayed = Replayed(name(), "QueryDeviceManager", Args(kind));
  // `known` is tested first because `kind` indexes nullDeviceManager; an unknown kind ends here
  // with a null answer and never reaches the array.
  if (known && (replayed ? !replayed->Null() : !state.nullDeviceManager[static_cast<std::size_t>(kind)])) {
    if (kind == OrvoRTCSdk::kAudioDeviceManagerKind) {
      auto* audio = state.Adopt<AudioManagerImpl>("audio", ++state.audioManagers);
      manager = audio;
      // The cast has to happen before the pointer becomes a void*: the caller turns it back into
      // the interface type, and the interface's address may differ from that of the whole object.
      // `manager` keeps the SimObject side, which the trace needs for the name.
      answer = static_cast<OrvoRTCSdk::IOrvoEngineAudioDeviceManager*>(audio);
    } else {
      auto* video = state.Adopt<VideoManagerImpl>("video", ++state.videoManagers);
      manager = video;
      answer = static_cast<OrvoRTCSdk::IOrvoEngineVideoDeviceManager*>(video);
    }
  }
  RecordLocked(state, "QueryDeviceManager", Args(kind), Outcome(manager));
  if (result != nullptr) {
    *result = answer;
  } else {
    state.trace.push_back("!! " + name() + ".QueryDeviceManager(" + Args(kind) + ") with a null result pointer");
  }
  return replayed ? replayed->Int() : state.ResultOf("QueryDeviceManager");
}

int EngineImpl::SetEngineEventListener(OrvoRTCSdk::OrvoEngineEventListener* listener) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  // Only the pointer is kept, so the listener stays the caller's and must outlive its
  // registration. Setting null is allowed: events delivered after that are dropped in
  // DeliverLaterLocked.
  listener_ = listener;
  RecordLocked(state, "SetEngineEventListener", FormatPointer(listener));
  if (const auto replayed = Replayed(name(), "SetEngineEventListener", FormatPointer(listener))) {
    // Recorded events are fired by the replay and not by the engine thread, so the replay needs
    // the listener as well.
    ReplayListener(name(), listener);
    return replayed->Int();
  }
  return state.ResultOf("SetEngineEventListener");
}

// The text given to Call is also the spelling SetResult accepts through kResultOperations in
// SimControl.cpp, so a renamed operation has to change in both places. The same holds for the
// other one-line operations below.
int EngineImpl::SetStartupOptionA(int value) { return Call("SetStartupOptionA", Args(value)); }

int EngineImpl::SetStartupOptionB(int value) { return Call("SetStartupOptionB", Args(value)); }

int EngineImpl::SetVideoEncoding(const OrvoRTCSdk::EngineEncodingInfo& encoding) {
  return Call("SetVideoEncoding", Decode(encoding));
}

// Records the join, then either answers from the replay or, with the behaviour on, stores the
// channel and queues two events. The caller gets its result before it can count on either event
// having arrived, since both run on the engine thread.
int EngineImpl::EnterChannel(const OrvoRTCSdk::EngineJoinInfo& info, const char* channel) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  RecordLocked(state, "EnterChannel", Decode(info) + ", " + Args(channel));
  // The replay is given its own rendering of `info`, which depends on ReplayClearTexts(), so the
  // text matched here can differ from the one in the trace.
  if (const auto replayed =
          Replayed(name(), "EnterChannel", transcript::DecodeJoin(info, ReplayClearTexts()) + ", " + Args(channel))) {
    return replayed->Int();
  }
  if (state.behaviour) {
    // The caller's text may be gone by the time the event runs, so it is copied now. The optional
    // keeps a null channel apart from an empty one.
    std::optional<std::string> copy;
    if (channel != nullptr) {
      copy = channel;
    }
    state.sessions[this].channel = copy;
    DeliverLaterLocked(state, [copy](OrvoRTCSdk::OrvoEngineEventListener& listener) {
      listener.OnJoinChannelResult(0, copy ? copy->c_str() : nullptr, 0);
    });
    // Queued second, and tasks run in order, so the listener hears of the join before the remote
    // user arrives.
    DeliverLaterLocked(
        state, [](OrvoRTCSdk::OrvoEngineEventListener& listener) { listener.OnUserValueEventA(kRemoteUserId, 0); });
  }
  return state.ResultOf("EnterChannel");
}

// Queues the event for this engine's listener. The caller holds the state lock, which is fine
// because Post only queues the task and does not wait for it.
void EngineImpl::DeliverLaterLocked(State& state, Event event) {
  state.engineThread.Post([this, event = std::move(event)] {
    OrvoRTCSdk::OrvoEngineEventListener* listener = nullptr;
    {
      // The listener is read at delivery, so one registered after the event was queued still
      // receives it. The lock covers only this read and is released before the callback, which
      // lets the listener call back into the engine, whose methods take the same lock.
      std::lock_guard lock(TheState().mutex);
      listener = listener_;
    }
    if (listener != nullptr) {
      event(*listener);
    }
  });
}

// Leaves the channel. With the behaviour on, a running share is first reported as ended; without a
// share no event is queued.
int EngineImpl::ExitChannel() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  RecordLocked(state, "ExitChannel", "");
  if (const auto replayed = Replayed(name(), "ExitChannel", "")) {
    return replayed->Int();
  }
  if (state.behaviour) {
    ChannelSession& session = state.sessions[this];
    if (session.sharing) {
      DeliverLaterLocked(state,
                         PublishStateChange(PublishState::kPublished, PublishState::kNoPublish, session.channel));
    }
    // Clears the channel and the sharing flag, so a later share reports its start again. It must
    // follow the event above, which copies session.channel.
    session = {};
  }
  return state.ResultOf("ExitChannel");
}

// The view is decoded into a braced text and the track appended, giving arguments such as
// "{viewHandle=0x10 ...}, 1".
int EngineImpl::SetupLocalView(OrvoRTCSdk::EngineViewInfo view, OrvoRTCSdk::OrvoEngineVideoTrack track) {
  return Call("SetupLocalView", Decode(view) + ", " + Args(track));
}

int EngineImpl::BeginPreview() { return Call("BeginPreview", ""); }

int EngineImpl::EndPreview() { return Call("EndPreview", ""); }

int EngineImpl::EngineCommandC(int value) { return Call("EngineCommandC", Args(value)); }

int EngineImpl::EngineCommandB(int a, int b) { return Call("EngineCommandB", Args(a, b)); }

int EngineImpl::SetJoinOptionC(int value) { return Call("SetJoinOptionC", Args(value)); }

int EngineImpl::SetJoinOptionB(int value) { return Call("SetJoinOptionB", Args(value)); }

int EngineImpl::SetJoinOptionA(int value) { return Call("SetJoinOptionA", Args(value)); }

int EngineImpl::EngineCommandA(int a, int b) { return Call("EngineCommandA", Args(a, b)); }

int EngineImpl::SetupRemoteView(OrvoRTCSdk::EngineViewInfo view, const char* userId,
                                OrvoRTCSdk::OrvoEngineVideoTrack track) {
  return Call("SetupRemoteView", Decode(view) + ", " + Args(userId, track));
}

int EngineImpl::SetStartupOptionC(int value) { return Call("SetStartupOptionC", Args(value)); }

int EngineImpl::SubscribeRemoteVideo(const char* userId, OrvoRTCSdk::OrvoEngineVideoTrack track, bool subscribe) {
  return Call("SubscribeRemoteVideo", Args(userId, track, subscribe));
}

int EngineImpl::ShareSourceWithRegionA(int sourceId, const OrvoRTCSdk::EngineShareRegion* region) {
  return ShareSource("ShareSourceWithRegionA", sourceId, region);
}

int EngineImpl::ShareSourceWithRegionB(int sourceId, const OrvoRTCSdk::EngineShareRegion* region) {
  return ShareSource("ShareSourceWithRegionB", sourceId, region);
}

// Shared by both region variants, which differ only in the operation name used for the trace, the
// replay and the configured result.
int EngineImpl::ShareSource(std::string_view operation, int sourceId, const OrvoRTCSdk::EngineShareRegion* region) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  RecordLocked(state, operation, Args(sourceId) + ", " + Decode(region));
  if (const auto replayed = Replayed(name(), operation, Args(sourceId) + ", " + Decode(region))) {
    return replayed->Int();
  }
  if (state.behaviour) {
    // Ids are listed as decimal texts, so 5 is looked up as "5". An unlisted id answers -1 at
    // once: the session stays as it was, no event is queued and a configured result is not used.
    if (!state.IsListedLocked(ListKind::kScreenSources, std::to_string(sourceId).c_str())) {
      return -1;
    }
    ChannelSession& session = state.sessions[this];
    // Sharing another listed source while one is shared succeeds without events. The flag is set
    // at the call and not at delivery, so a second call made before the events arrive does not
    // queue them twice.
    if (!session.sharing) {
      session.sharing = true;
      DeliverLaterLocked(state,
                         PublishStateChange(PublishState::kNoPublish, PublishState::kPublishing, session.channel));
      DeliverLaterLocked(state,
                         PublishStateChange(PublishState::kPublishing, PublishState::kPublished, session.channel));
    }
  }
  return state.ResultOf(operation);
}

int EngineImpl::EngineCommandD() { return Call("EngineCommandD", ""); }

// Hands out a new list object holding the contents configured at this moment; a later SetList
// affects only lists handed out after it. The number rises only when a list is made, so a null
// answer leaves no gap: after sources1 and a null comes sources2.
OrvoRTCSdk::ScreenSourceList* EngineImpl::GetScreenShareSourceList(bool flag) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  const ListConfig& config = state.List(ListKind::kScreenSources);
  ScreenSourceListImpl* list = nullptr;
  const auto replayed = Replayed(name(), "GetScreenShareSourceList", Args(flag));
  if (replayed ? !replayed->Null() : !config.null) {
    list = state.Adopt<ScreenSourceListImpl>("sources", ++state.sourceLists, SnapshotOf(config));
  }
  RecordLocked(state, "GetScreenShareSourceList", Args(flag), Outcome(list));
  return list;
}

int EngineImpl::EngineCommandE(int value) { return Call("EngineCommandE", Args(value)); }

int EngineImpl::EngineCommandF(int a, int b, int c) { return Call("EngineCommandF", Args(a, b, c)); }

}  // namespace simengine::detail
