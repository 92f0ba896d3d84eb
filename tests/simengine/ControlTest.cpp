// What tests configure on the stand-in engine and what it answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "simengine/SimControl.h"

namespace {

using OrvoRTCSdk::DeviceList;
using OrvoRTCSdk::IOrvoEngineAudioDeviceManager;
using OrvoRTCSdk::IOrvoEngineVideoDeviceManager;
using OrvoRTCSdk::OrvoEngine;
using simengine::ListKind;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

class ControlTest : public ::testing::Test {
 protected:
  ControlTest() {
    simengine::Reset();
    engine = OrvoEngine::Create("{}");
    audio = static_cast<IOrvoEngineAudioDeviceManager*>(Query(0));
    video = static_cast<IOrvoEngineVideoDeviceManager*>(Query(1));
    // Drops the lines of Create and of the two queries, so that the ElementsAre lists in the tests
    // hold only their own calls. The name counters go on: the next audio manager is audio2.
    simengine::TakeTrace();
  }
  ~ControlTest() override {
    // This runs after the locals of the test body are gone. A test that has events delivered to a
    // local listener must therefore stop the threads itself before it returns, as the EnterChannel
    // test does.
    simengine::StopEngineThreads();
    simengine::Reset();
  }

  // The result starts as its own address, which is not null. If the call left it untouched, a test
  // expecting null would fail instead of passing by accident.
  void* Query(int kind) {
    void* result = &result;  // must be overwritten, also with null
    engine->QueryDeviceManager(kind, &result);
    return result;
  }

  OrvoEngine* engine = nullptr;
  IOrvoEngineAudioDeviceManager* audio = nullptr;
  IOrvoEngineVideoDeviceManager* video = nullptr;
};

// Takes the count from the caller rather than from GetCount(), so a test can read past the end or
// ignore a configured count. Both texts of an item must be non-null, because each is made into a
// std::string.
std::vector<std::pair<std::string, std::string>> Items(DeviceList& list, int count) {
  std::vector<std::pair<std::string, std::string>> items;
  for (int i = 0; i < count; ++i) {
    const OrvoRTCSdk::EngineListItem item = list.GetItem(i);
    items.emplace_back(item.first.c_str(), item.second.c_str());
  }
  return items;
}

TEST_F(ControlTest, ObjectsAreNamedInOrderOfCreationSinceReset) {
  // The fixture's manager is audio1, so this query yields audio2. Recording and camera lists share
  // one counter (devices1, devices2), while screen sources count on their own.
  Query(0);
  audio->GetRecordingDeviceList();
  video->GetCameraDeviceList();
  engine->GetScreenShareSourceList(false);
  OrvoEngine::Create("{}");
  EXPECT_THAT(
      simengine::TakeTrace(),
      ElementsAre("engine1.QueryDeviceManager(0) -> audio2", "audio1.GetRecordingDeviceList() -> devices1",
                  "video1.GetCameraDeviceList() -> devices2", "engine1.GetScreenShareSourceList(false) -> sources1",
                  "OrvoEngine::Create(\"{}\") -> engine2"));
  EXPECT_EQ(simengine::EngineCount(), 2);

  // Reset starts the numbering again and forgets the engines: index 0 becomes the fresh one, and
  // index 1, which held engine2, answers null.
  simengine::Reset();
  OrvoEngine* fresh = OrvoEngine::Create("{}");
  EXPECT_EQ(simengine::EngineAt(0), fresh);
  EXPECT_EQ(simengine::EngineAt(1), nullptr);
  audio->SetRecordingDeviceLevel(3);  // the old objects stay usable under their names
  EXPECT_THAT(simengine::TakeTrace(),
              ElementsAre("OrvoEngine::Create(\"{}\") -> engine1", "audio1.SetRecordingDeviceLevel(3)"));
}

TEST_F(ControlTest, CallsAfterReleaseAndSecondReleasesAddMisuseLines) {
  DeviceList* devices = audio->GetPlayoutDeviceList();
  OrvoRTCSdk::ScreenSourceList* sources = engine->GetScreenShareSourceList(true);
  simengine::TakeTrace();
  devices->Release();
  devices->GetCount();
  sources->Release();
  sources->Release();
  audio->Release();
  audio->SetActivePlayoutDevice("x");
  video->Release();
  video->GetActiveCamera();
  EXPECT_THAT(
      simengine::TakeTrace(),
      ElementsAre("devices1.Release()", "devices1.GetCount() -> 0", "!! devices1.GetCount() after Release()",
                  "sources1.Release()", "sources1.Release()", "!! sources1.Release() twice", "audio1.Release()",
                  "audio1.SetActivePlayoutDevice(\"x\")", "!! audio1.SetActivePlayoutDevice(\"x\") after Release()",
                  "video1.Release()", "video1.GetActiveCamera()", "!! video1.GetActiveCamera() after Release()"));
}

TEST_F(ControlTest, ConfiguredResultsAnswerEveryLaterCallOfThatOperation) {
  // The names given to SetResult carry no class or object, so one table covers the engine, both
  // managers and a static function.
  const struct {
    const char* operation;
    std::function<int()> call;
  } cases[] = {
      {"BeginPreview", [&] { return engine->BeginPreview(); }},
      {"EngineCommandF", [&] { return engine->EngineCommandF(1, 2, 3); }},
      {"QueryDeviceManager",
       [&] {
         void* result = nullptr;
         return engine->QueryDeviceManager(0, &result);
       }},
      {"SetActiveCamera", [&] { return video->SetActiveCamera("cam"); }},
      {"GetRecordingDeviceLevel", [&] { return audio->GetRecordingDeviceLevel(); }},
      {"SetLogDirPath", [] { return OrvoEngine::SetLogDirPath("logs"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    // Still 0 although the earlier rows have set -3 for their own operations: a result belongs to
    // one name. The two calls after SetResult show that the answer is not used up by the first.
    EXPECT_EQ(c.call(), 0);
    simengine::SetResult(c.operation, -3);
    EXPECT_EQ(c.call(), -3);
    EXPECT_EQ(c.call(), -3);
  }
  EXPECT_EQ(engine->EndPreview(), 0);
  simengine::Reset();
  EXPECT_EQ(engine->BeginPreview(), 0);
}

TEST_F(ControlTest, ResultForAnUnknownOperationThrowsNamingItAndChangesNothing) {
  // A misspelling, another case, a trailing space, the empty name, and GetCount,
  // whose answer is the list's count.
  for (const std::string name : {"BeginPreveiw", "beginpreview", "BeginPreview ", "", "GetCount"}) {
    SCOPED_TRACE(name);
    try {
      simengine::SetResult(name, -3);
      // Reached only when SetResult returns normally. The failure is recorded without leaving the
      // loop, so the remaining names are still tried.
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& error) {
      // With the quotes in the pattern, the name has to appear exactly as given: the trailing
      // space must be there, and the empty name must show as a pair of quotes.
      EXPECT_THAT(error.what(), testing::HasSubstr("\"" + name + "\""));
    }
    // If a near miss such as "beginpreview" were accepted for the real operation, this would
    // answer -3.
    EXPECT_EQ(engine->BeginPreview(), 0);
  }
}

TEST_F(ControlTest, ListsAreSnapshotsOfTheConfiguredItems) {
  simengine::SetList(ListKind::kRecording, {{"id1", "Mic"}, {"id2", "Line in"}});
  DeviceList* before = audio->GetRecordingDeviceList();
  // Replaces the configured items after the first list was handed out. That list must keep its two
  // items, and only the next one shows "Headset".
  simengine::SetList(ListKind::kRecording, {{"id3", "Headset"}});
  DeviceList* after = audio->GetRecordingDeviceList();
  DeviceList* playout = audio->GetPlayoutDeviceList();

  EXPECT_EQ(before->GetCount(), 2);
  // Index 2 is one past the end of the two items and yields a pair of empty texts, as does the
  // negative index below.
  EXPECT_THAT(Items(*before, 3), ElementsAre(Pair("id1", "Mic"), Pair("id2", "Line in"), Pair("", "")));
  EXPECT_THAT(Items(*after, 1), ElementsAre(Pair("id3", "Headset")));
  EXPECT_EQ(playout->GetCount(), 0);
  const OrvoRTCSdk::EngineListItem outside = before->GetItem(-1);
  EXPECT_STREQ(outside.first.c_str(), "");
  EXPECT_STREQ(outside.second.c_str(), "");
}

TEST_F(ControlTest, ListCountOverridesTheNumberOfItems) {
  simengine::SetList(ListKind::kCamera, {{"c1", "Camera"}});
  // The camera count is set after its items and the screen source count before them, so the
  // override must hold in either order.
  simengine::SetListCount(ListKind::kCamera, -2);
  simengine::SetListCount(ListKind::kScreenSources, -1);
  simengine::SetList(ListKind::kScreenSources, {{"s1", "Screen"}});
  DeviceList* cameras = video->GetCameraDeviceList();
  OrvoRTCSdk::ScreenSourceList* sources = engine->GetScreenShareSourceList(false);
  simengine::TakeTrace();

  EXPECT_EQ(cameras->GetCount(), -2);
  // The configured -1 read as a 32-bit unsigned count: 2^32 - 1 = 4294967295.
  EXPECT_EQ(sources->GetCount(), 4294967295u);
  const OrvoRTCSdk::EngineListItem source = sources->GetItem(0);
  // The count override does not reach GetItem: 7 is far below the reported count, but only one
  // item exists, so the texts are empty.
  const OrvoRTCSdk::EngineListItem beyond = sources->GetItem(7);
  EXPECT_STREQ(source.second.c_str(), "Screen");
  EXPECT_STREQ(beyond.first.c_str(), "");
  EXPECT_THAT(simengine::TakeTrace(), ElementsAre("devices1.GetCount() -> -2", "sources1.GetCount() -> 4294967295",
                                                  "sources1.GetItem(0)", "sources1.GetItem(7)"));
}

TEST_F(ControlTest, ActiveDeviceTextsAreEmptyUnlessConfigured) {
  simengine::SetActiveDevice(ListKind::kPlayout, "Speakers");
  EXPECT_STREQ(audio->GetActivePlayoutDevice().c_str(), "Speakers");
  // EXPECT_STREQ tells null from "", so an unconfigured device must answer with an empty text, not
  // a null one.
  EXPECT_STREQ(audio->GetActiveRecordingDevice().c_str(), "");
  EXPECT_STREQ(video->GetActiveCamera().c_str(), "");
}

TEST_F(ControlTest, NullAnswersAreWrittenNull) {
  simengine::SetNullDeviceManager(1, true);
  simengine::SetNullList(ListKind::kCamera, true);
  simengine::SetNullList(ListKind::kScreenSources, true);
  EXPECT_NE(Query(0), nullptr);
  EXPECT_EQ(Query(1), nullptr);
  EXPECT_EQ(video->GetCameraDeviceList(), nullptr);
  EXPECT_EQ(engine->GetScreenShareSourceList(true), nullptr);
  // Gets the name devices1: the camera list refused above used up no number.
  EXPECT_NE(audio->GetRecordingDeviceList(), nullptr);
  simengine::SetNullCreate(true);
  EXPECT_EQ(OrvoEngine::Create("{}"), nullptr);
  EXPECT_THAT(simengine::TakeTrace(),
              ElementsAre("engine1.QueryDeviceManager(0) -> audio2", "engine1.QueryDeviceManager(1) -> null",
                          "video1.GetCameraDeviceList() -> null", "engine1.GetScreenShareSourceList(true) -> null",
                          "audio1.GetRecordingDeviceList() -> devices1", "OrvoEngine::Create(\"{}\") -> null"));
  // The refused Create adds no engine, so only the fixture's is counted.
  EXPECT_EQ(simengine::EngineCount(), 1);
}

// Records the join results it receives and on which thread.
class JoinListener final : public OrvoRTCSdk::OrvoEngineEventListener {
 public:
  // Called on an engine thread while the test thread may be reading, hence the lock. A join
  // becomes one text such as "0 room 0"; the channel must not be null, since it is appended to a
  // std::string.
  void OnJoinChannelResult(int result, const char* channel, int elapsed) override {
    std::lock_guard lock(mutex_);
    joins_.push_back(std::to_string(result) + " " + channel + " " + std::to_string(elapsed));
    threads_.push_back(std::this_thread::get_id());
  }
  std::vector<std::string> Joins() {
    std::lock_guard lock(mutex_);
    return joins_;
  }
  std::vector<std::thread::id> Threads() {
    std::lock_guard lock(mutex_);
    return threads_;
  }

 private:
  // Guards both vectors. They grow under one lock, so the same index in each belongs to the same
  // join, and the readers return copies that stay valid after unlocking.
  std::mutex mutex_;
  std::vector<std::string> joins_;
  std::vector<std::thread::id> threads_;
};

TEST_F(ControlTest, RegisteredListenersAreReachablePerEngine) {
  JoinListener first;
  JoinListener second;
  engine->SetEngineEventListener(&first);
  OrvoEngine::Create("{}")->SetEngineEventListener(&second);
  EXPECT_EQ(simengine::ListenerOf(0), &first);
  // Indexes start at 0 and names at 1: index 1 is engine2.
  EXPECT_EQ(simengine::ListenerOf(1), &second);
  EXPECT_EQ(simengine::LastListener(), &second);
  EXPECT_EQ(simengine::ListenerOf(2), nullptr);
  EXPECT_EQ(simengine::Trace().back(), "engine2.SetEngineEventListener(" + simengine::FormatPointer(&second) + ")");
  engine->SetEngineEventListener(nullptr);
  EXPECT_EQ(simengine::ListenerOf(0), nullptr);
}

TEST_F(ControlTest, BehaviourAnswersEnterChannelFromAnEngineThread) {
  JoinListener listener;
  engine->SetEngineEventListener(&listener);
  const char* lists[] = {""};
  const OrvoRTCSdk::EngineJoinInfo info{"", "", "", "", "", 0, 0, lists, 1, lists, 1, 0};
  char channel[] = "room";

  engine->EnterChannel(info, channel);  // behaviour off: nothing is delivered
  // Stopping the threads before looking gives the empty result its meaning; otherwise a delivery
  // could merely be late.
  simengine::StopEngineThreads();
  EXPECT_THAT(listener.Joins(), IsEmpty());

  simengine::SetBehaviour(true);
  engine->EnterChannel(info, channel);
  channel[0] = 'b';  // the stand-in delivers its own copy
  engine->EnterChannel(info, channel);
  // Both deliveries must be complete before the joins are compared. The first still reads "room"
  // although the buffer has become "boom" since.
  simengine::StopEngineThreads();
  EXPECT_THAT(listener.Joins(), ElementsAre("0 room 0", "0 boom 0"));
  for (const std::thread::id thread : listener.Threads()) {
    EXPECT_NE(thread, std::this_thread::get_id());
  }
}

}  // namespace
