// The stand-in's small-engine behaviour: off unless switched on, and when on,
// answers and events a host would see from a small engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "simengine/SimControl.h"
#include "tests/support/ManagerFixture.h"
#include "tests/support/RecordingListener.h"

namespace {

using OrvoRTCSdk::EngineShareRegion;
using OrvoRTCSdk::IOrvoEngineAudioDeviceManager;
using OrvoRTCSdk::IOrvoEngineVideoDeviceManager;
using OrvoRTCSdk::OrvoEngine;
using OrvoRTCSdk::OrvoEnginePublishState;
using simengine::ListKind;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// Writes down the callbacks the behaviour delivers, and the threads they came on.
class EventLog final : public OrvoRTCSdk::OrvoEngineEventListener {
 public:
  // Events become short texts of result, channel and elapsed, such as "join 0 room 0", which the
  // tests compare in order of arrival.
  void OnJoinChannelResult(int result, const char* channel, int elapsed) override {
    Add("join " + std::to_string(result) + " " + Text(channel) + " " + std::to_string(elapsed));
  }
  void OnUserValueEventA(const char* userId, int a) override { Add("user " + Text(userId) + " " + std::to_string(a)); }
  // States are written as their numbers, so going from state 1 to state 2 in "room" reads "share
  // 1->2 0 room".
  void OnScreenSharePublishStateChanged(OrvoEnginePublishState oldState, OrvoEnginePublishState newState, int elapsed,
                                        const char* channel) override {
    Add("share " + std::to_string(static_cast<int>(oldState)) + "->" + std::to_string(static_cast<int>(newState)) +
        " " + std::to_string(elapsed) + " " + Text(channel));
  }

  // Returns a copy made under the lock, since the engine thread may still be adding events.
  std::vector<std::string> Events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::set<std::thread::id> Threads() {
    std::lock_guard lock(mutex_);
    return threads_;
  }

 private:
  // A std::string must not be built from a null pointer, and a null channel is a case the tests
  // expect to see.
  static std::string Text(const char* text) { return text ? text : "null"; }
  // Called on the delivering thread; the text and the thread's id are stored under one lock.
  void Add(std::string event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    threads_.insert(std::this_thread::get_id());
  }

  std::mutex mutex_;
  std::vector<std::string> events_;
  // Repeated ids collapse, so a size of one means that every event came on the same thread.
  std::set<std::thread::id> threads_;
};

class BehaviourTest : public ::testing::Test {
 protected:
  BehaviourTest() {
    simengine::Reset();
    engine = OrvoEngine::Create("{}");
    void* result = nullptr;
    // The manager comes back as an untyped pointer, so the cast must match the number asked for: 0
    // for audio, 1 for video.
    engine->QueryDeviceManager(0, &result);
    audio = static_cast<IOrvoEngineAudioDeviceManager*>(result);
    engine->QueryDeviceManager(1, &result);
    video = static_cast<IOrvoEngineVideoDeviceManager*>(result);
    engine->SetEngineEventListener(&log);
  }
  ~BehaviourTest() override {
    // The threads must stop before the members are destroyed, because the engine thread calls into
    // log. The reset then keeps this test's settings from the next one.
    simengine::StopEngineThreads();
    simengine::Reset();
  }

  void Enter(const char* channel) {
    // The same list of one empty text serves both list fields of the record.
    const char* lists[] = {""};
    const OrvoRTCSdk::EngineJoinInfo info{"", "", "", "", "", 0, 0, lists, 1, lists, 1, 0};
    engine->EnterChannel(info, channel);
  }
  // The events delivered so far, once the engine thread has delivered them all.
  std::vector<std::string> Delivered() {
    // The log is never emptied, so the result holds all events since the fixture was built, not
    // just those since the last call.
    simengine::StopEngineThreads();
    return log.Events();
  }

  // The items of a device or screen-source list, which is given back afterwards.
  template <typename List>
  static std::vector<std::pair<std::string, std::string>> Items(List* list) {
    std::vector<std::pair<std::string, std::string>> items;
    // The index takes the type of GetCount(), whatever that is for the list at hand, so the
    // comparison mixes no signed and unsigned values.
    for (decltype(list->GetCount()) i = 0; i < list->GetCount(); ++i) {
      const OrvoRTCSdk::EngineListItem item = list->GetItem(i);
      // The texts are copied into strings here, so the result does not depend on the list once it
      // is released.
      items.emplace_back(item.first.c_str(), item.second.c_str());
    }
    list->Release();
    return items;
  }

  EventLog log;
  OrvoEngine* engine = nullptr;
  IOrvoEngineAudioDeviceManager* audio = nullptr;
  IOrvoEngineVideoDeviceManager* video = nullptr;
  const EngineShareRegion region{1, {}, 0.0f, 0.0f, 1280.0f, 720.0f};
};

TEST_F(BehaviourTest, OffByDefaultAndAfterResetTheStandInOnlyRecordsAndAnswersConfiguredResults) {
  for (const bool switchedOnBeforeReset : {false, true}) {
    SCOPED_TRACE(switchedOnBeforeReset ? "after Reset" : "by default");
    if (switchedOnBeforeReset) {
      simengine::SetBehaviour(true);
      simengine::Reset();
      // A new engine with the log registered again: without a listener, the check for no events
      // would pass whatever happened.
      engine = OrvoEngine::Create("{}");
      engine->SetEngineEventListener(&log);
    }
    simengine::SetResult("GetRecordingDeviceLevel", 7);
    Enter("room");
    // With the behaviour on, an unlisted source is refused with -1; here the plain default of 0
    // comes back.
    EXPECT_EQ(engine->ShareSourceWithRegionA(12345, &region), 0);
    EXPECT_EQ(engine->ExitChannel(), 0);
    EXPECT_EQ(video->SetActiveCamera("not-listed"), 0);
    audio->SetRecordingDeviceLevel(55);
    // The configured 7 is returned, not the 55 just set: nothing is stored while the behaviour is
    // off.
    EXPECT_EQ(audio->GetRecordingDeviceLevel(), 7);
    EXPECT_STREQ(video->GetActiveCamera().c_str(), "");
    EXPECT_THAT(Items(audio->GetRecordingDeviceList()), IsEmpty());
    EXPECT_THAT(Items(engine->GetScreenShareSourceList(true)), IsEmpty());
    EXPECT_THAT(Delivered(), IsEmpty());
  }
}

TEST_F(BehaviourTest, JoinIsAnsweredThenARemoteUserArrivesFromOneEngineThread) {
  simengine::SetBehaviour(true);
  Enter("room");
  Enter(nullptr);
  // Two joins give two events each, and both events of the first come before those of the second.
  // A null channel is passed on as null.
  EXPECT_THAT(Delivered(),
              ElementsAre("join 0 room 0", "user remote-user-1 0", "join 0 null 0", "user remote-user-1 0"));
  // Must hold before the next line reads the first element of the set.
  ASSERT_EQ(log.Threads().size(), 1u);
  EXPECT_NE(*log.Threads().begin(), std::this_thread::get_id());
}

TEST_F(BehaviourTest, SharingAListedSourcePublishesOnceAndLeavingEndsIt) {
  simengine::SetBehaviour(true);
  // A configured result replaces 0 only when sharing is accepted: ShareSourceWithRegionB answers
  // 4, while the refused source still gets -1.
  simengine::SetResult("ShareSourceWithRegionB", 4);
  Enter("room");
  EXPECT_EQ(engine->ShareSourceWithRegionA(7, &region), -1);  // not a listed source
  EXPECT_EQ(engine->ShareSourceWithRegionA(1, &region), 0);
  EXPECT_EQ(engine->ShareSourceWithRegionB(1001, &region), 4);  // already sharing: no new events
  engine->ExitChannel();
  engine->ExitChannel();                                     // no longer sharing
  EXPECT_EQ(engine->ShareSourceWithRegionB(2, &region), 4);  // outside a channel
  // Seven events: two for the join, two for the first share, one for leaving, and two for the
  // share outside a channel, whose channel is null. The refused source, the repeated share and the
  // second exit add none.
  EXPECT_THAT(Delivered(),
              ElementsAre("join 0 room 0", "user remote-user-1 0", "share 1->2 0 room", "share 2->3 0 room",
                          "share 3->1 0 room", "share 1->2 0 null", "share 2->3 0 null"));
}

// Holds the engine thread inside OnJoinChannelResult until opened.
class GateListener final : public OrvoRTCSdk::OrvoEngineEventListener {
 public:
  void OnJoinChannelResult(int, const char*, int) override {
    std::unique_lock lock(mutex_);
    entered_ = true;
    changed_.notify_all();
    // Waiting gives up the mutex, so the test thread can still get into WaitUntilEntered() and
    // Open(). If the gate was opened first, the condition already holds and the call does not
    // block.
    changed_.wait(lock, [this] { return open_; });
  }
  // Returns at once when the callback has already begun, so it does not matter which thread gets
  // there first.
  void WaitUntilEntered() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return entered_; });
  }
  // Must be called before the engine threads are stopped, since stopping waits for the callback
  // held here.
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  // Serves both flags, which is why each change notifies all waiters and each waiter tests its own
  // flag.
  std::condition_variable changed_;
  bool entered_ = false;
  bool open_ = false;
};

TEST_F(BehaviourTest, QueuedEventsGoToTheListenerRegisteredWhenTheyAreDelivered) {
  simengine::SetBehaviour(true);
  GateListener gate;
  engine->SetEngineEventListener(&gate);
  Enter("room");
  // Without this wait, the listener could be exchanged before the join was delivered, and the log
  // would then receive the join as well.
  gate.WaitUntilEntered();  // the arrival is still queued
  engine->SetEngineEventListener(&log);
  gate.Open();
  // The join went to the gate, so the log holds only the arrival, which was queued while the gate
  // was still the listener.
  EXPECT_THAT(Delivered(), ElementsAre("user remote-user-1 0"));
}

TEST_F(BehaviourTest, ListsHoldPlausibleContentsUntilTheTestSetsOthers) {
  // Set before the behaviour is switched on, and therefore overwritten by it; the list set at the
  // end of the test comes afterwards and stays.
  simengine::SetList(ListKind::kCamera, {{"replaced", "by the behaviour"}});
  simengine::SetBehaviour(true);
  // Wraps the differently typed list getters in one signature, so a single loop can check them
  // all.
  const struct {
    ListKind kind;
    std::function<std::vector<std::pair<std::string, std::string>>()> read;
  } lists[] = {
      {ListKind::kRecording, [&] { return Items(audio->GetRecordingDeviceList()); }},
      {ListKind::kPlayout, [&] { return Items(audio->GetPlayoutDeviceList()); }},
      {ListKind::kCamera, [&] { return Items(video->GetCameraDeviceList()); }},
      {ListKind::kScreenSources, [&] { return Items(engine->GetScreenShareSourceList(false)); }},
  };
  for (const auto& list : lists) {
    EXPECT_EQ(list.read(), simengine::PlausibleList(list.kind));
    // The selection test needs a first and a last item that differ.
    EXPECT_GE(list.read().size(), 2u);
  }
  EXPECT_THAT(Items(engine->GetScreenShareSourceList(true)),
              ElementsAre(Pair("1", "Screen 1 (1920x1080)"), Pair("2", "Screen 2 (2560x1440)"),
                          Pair("1001", "Window: Slides")));
  simengine::SetList(ListKind::kCamera, {{"c9", "Set by the test"}});
  EXPECT_THAT(Items(video->GetCameraDeviceList()), ElementsAre(Pair("c9", "Set by the test")));
}

TEST_F(BehaviourTest, SelectingAListedIdMakesItActiveAndOthersAreRefused) {
  simengine::SetBehaviour(true);
  // Gives playout its own answer, to show that a listed id returns the configured result while a
  // refused one still returns -1.
  simengine::SetResult("SetActivePlayoutDevice", 3);
  const struct {
    ListKind kind;
    std::function<int(const char*)> select;
    std::function<std::string()> active;
    int answer;  // the configured result for a listed id
  } devices[] = {
      {ListKind::kRecording, [&](const char* id) { return audio->SetActiveRecordingDevice(id); },
       [&] { return std::string(audio->GetActiveRecordingDevice().c_str()); }, 0},
      {ListKind::kPlayout, [&](const char* id) { return audio->SetActivePlayoutDevice(id); },
       [&] { return std::string(audio->GetActivePlayoutDevice().c_str()); }, 3},
      {ListKind::kCamera, [&](const char* id) { return video->SetActiveCamera(id); },
       [&] { return std::string(video->GetActiveCamera().c_str()); }, 0},
  };
  for (const auto& device : devices) {
    const auto items = simengine::PlausibleList(device.kind);
    SCOPED_TRACE(items.front().first);
    // The first item of the list is active before anything has been selected.
    EXPECT_EQ(device.active(), items.front().first);
    EXPECT_EQ(device.select(items.back().first.c_str()), device.answer);
    EXPECT_EQ(device.active(), items.back().first);
    EXPECT_EQ(device.select(items.front().second.c_str()), -1);  // a name is not an id
    EXPECT_EQ(device.select("unknown"), -1);
    EXPECT_EQ(device.select(nullptr), -1);
    // The three refused selections must leave the earlier choice in place.
    EXPECT_EQ(device.active(), items.back().first);
  }
}

TEST_F(BehaviourTest, LevelsAreStoredPerSide) {
  // This configured result must be ignored once the behaviour is on: the stored level is returned
  // instead.
  simengine::SetResult("GetPlayoutDeviceLevel", -9);
  simengine::SetBehaviour(true);
  EXPECT_EQ(audio->GetRecordingDeviceLevel(), simengine::kInitialLevel);
  EXPECT_EQ(audio->GetPlayoutDeviceLevel(), simengine::kInitialLevel);
  audio->SetRecordingDeviceLevel(37);
  EXPECT_EQ(audio->GetRecordingDeviceLevel(), 37);
  EXPECT_EQ(audio->GetPlayoutDeviceLevel(), simengine::kInitialLevel);
  audio->SetPlayoutDeviceLevel(-4);
  EXPECT_EQ(audio->GetPlayoutDeviceLevel(), -4);
  EXPECT_EQ(audio->GetRecordingDeviceLevel(), 37);
}

// Through a manager: the callbacks the behaviour uses are ones the host hears.
class BehaviourThroughManagerTest : public lumo_test::ManagerTest {};

TEST_F(BehaviourThroughManagerTest, HostHearsJoinArrivalAndShareStates) {
  simengine::SetBehaviour(true);
  InitManager();
  auto host = std::make_shared<lumo_test::RecordingListener>();
  manager->SetListener(host);
  tessaro::lumo::JoinInfo info;
  info.textC = "room";
  manager->JoinChannel(info);
  const std::vector<tessaro::lumo::ListEntry> sources = manager->GetScreenShareSources(2);
  // Stops the test before front() is called on an empty list.
  ASSERT_FALSE(sources.empty());
  // The list gives ids as text, while sharing takes a number. The id must come from the list,
  // since the behaviour refuses others.
  EXPECT_EQ(manager->ShareScreenSourceA(std::stoi(sources.front().first), tessaro::lumo::ShareRegion{}), 0);
  manager->LeaveChannel();
  // Delivers what is still queued, so that all five events are recorded before they are compared.
  simengine::StopEngineThreads();
  EXPECT_THAT(host->Calls(),
              ElementsAre("OnJoinChannelResult(0, \"room\", 0)", "OnUserValueEventA(\"remote-user-1\", 0)",
                          "OnScreenSharePublishStateChanged(1, 2, \"room\")",
                          "OnScreenSharePublishStateChanged(2, 3, \"room\")",
                          "OnScreenSharePublishStateChanged(3, 1, \"room\")"));
}

}  // namespace
