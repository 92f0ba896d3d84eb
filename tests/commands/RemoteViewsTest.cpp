/*
 * Checks how remote video and shared screens are shown and hidden, and which window the engine is
 * given. Showing subscribes first and then attaches; hiding clears the view first and then
 * unsubscribes. Video windows are kept in a table by user id, while one screen window serves all
 * users. The helper functions build the expected trace lines, with track 1 for video and track 2
 * for the screen, and the tests compare them with Calls() after each step.
 */
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/commands/ViewRecordLines.h"
#include "tests/support/ManagerFixture.h"

namespace lumo_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RemoteViewsTest : public ManagerTest {
 protected:
  // Two distinct handles make it visible in the trace which stored window was attached.
  void* const firstWindow = Window(0x100);
  void* const secondWindow = Window(0x200);
};

// What ShowRemoteVideo(userId) makes the engine see when it attaches `view`.
std::vector<std::string> ShowVideoLines(const std::string& userId, const void* view) {
  // c_str() cuts the id at its first NUL, just as the engine sees it: the six bytes of "al\0ice"
  // are expected as "al".
  const std::string id = Quoted(userId.c_str());
  return {"engine1.SubscribeRemoteVideo(" + id + ", 1, true)",
          "engine1.SetupRemoteView(" + AttachingRecord(view) + ", " + id + ", 1)"};
}

// Differs from the video lines in the track number alone, which appears in both calls and must
// agree between them.
std::vector<std::string> ShowScreenLines(const std::string& userId, const void* view) {
  const std::string id = Quoted(userId.c_str());
  return {"engine1.SubscribeRemoteVideo(" + id + ", 2, true)",
          "engine1.SetupRemoteView(" + AttachingRecord(view) + ", " + id + ", 2)"};
}

// The reverse of showing: the view is cleared while the subscription still exists, and the
// subscription ends last. The track is a parameter because video and screen hide in the same way.
std::vector<std::string> HideLines(const std::string& userId, int track) {
  const std::string id = Quoted(userId.c_str());
  const std::string trackText = std::to_string(track);
  return {"engine1.SetupRemoteView(" + ClearedRecord() + ", " + id + ", " + trackText + ")",
          "engine1.SubscribeRemoteVideo(" + id + ", " + trackText + ", false)"};
}

// An id that is not in the table is no error. Unlike StartPreview without a window, the calls are
// still made, with a null handle.
TEST_F(RemoteViewsTest, ShowUnknownUserSubscribesThenAttachesNullWindow) {
  InitManager();

  manager->ShowRemoteVideo("alice");

  EXPECT_EQ(Calls(), ShowVideoLines("alice", nullptr));
}

// Setting a window stores it without an engine call, even while the user is being shown; the next
// show picks it up.
TEST_F(RemoteViewsTest, ShowAttachesLatestWindowOfUser) {
  InitManager();
  manager->SetRemoteView("alice", firstWindow);
  EXPECT_THAT(Calls(), IsEmpty());
  manager->ShowRemoteVideo("alice");
  EXPECT_EQ(Calls(), ShowVideoLines("alice", firstWindow));

  manager->SetRemoteView("alice", secondWindow);
  EXPECT_THAT(Calls(), IsEmpty());
  manager->ShowRemoteVideo("alice");
  EXPECT_EQ(Calls(), ShowVideoLines("alice", secondWindow));
}

// Two ids that are different keys of the remote-view table.
struct KeyCase {
  const char* name;
  std::string oneId;
  std::string otherId;
};

void PrintTo(const KeyCase& testCase, std::ostream* out) { *out << testCase.name; }

class RemoteViewKeyTest : public RemoteViewsTest, public ::testing::WithParamInterface<KeyCase> {};

// First one id alone has a window, and the other must get null. Then both have one, and each must
// get its own, so the second store may not overwrite the first. For "al\0ice" and "al" the engine
// lines carry the same id text, and the window handle alone tells the two users apart.
TEST_P(RemoteViewKeyTest, IdsDifferingInAnyByteAreDifferentUsers) {
  const std::string& oneId = GetParam().oneId;
  const std::string& otherId = GetParam().otherId;
  InitManager();

  manager->SetRemoteView(oneId, firstWindow);
  manager->ShowRemoteVideo(otherId);
  EXPECT_EQ(Calls(), ShowVideoLines(otherId, nullptr));

  manager->SetRemoteView(otherId, secondWindow);
  manager->ShowRemoteVideo(oneId);
  EXPECT_EQ(Calls(), ShowVideoLines(oneId, firstWindow));
  manager->ShowRemoteVideo(otherId);
  EXPECT_EQ(Calls(), ShowVideoLines(otherId, secondWindow));
}

// The engine sees an id only up to its first NUL, the table sees all of it.
INSTANTIATE_TEST_SUITE_P(
    Keys, RemoteViewKeyTest,
    ::testing::Values(KeyCase{"LetterCase", "alice", "Alice"}, KeyCase{"TrailingBlank", "alice", "alice "},
                      KeyCase{"EmptyAndBlank", "", " "}, KeyCase{"EmptyAndName", "", "alice"},
                      KeyCase{"EmbeddedNulAndPrefix", std::string("al\0ice", 6), "al"},
                      KeyCase{"EmbeddedNulAndCase", std::string("al\0ice", 6), std::string("al\0ICE", 6)}),
    [](const ::testing::TestParamInfo<KeyCase>& test) { return std::string(test.param.name); });

TEST_F(RemoteViewsTest, HideDetachesThenUnsubscribesAndForgetsWindow) {
  InitManager();
  manager->SetRemoteView("alice", firstWindow);
  manager->ShowRemoteVideo("alice");
  // Discards the lines of the first show, so the next check holds just the hide.
  Calls();

  manager->HideRemoteVideo("alice");
  EXPECT_EQ(Calls(), HideLines("alice", 1));

  // Hiding reset the stored window, so showing again attaches null until SetRemoteView is called
  // anew.
  manager->ShowRemoteVideo("alice");
  EXPECT_EQ(Calls(), ShowVideoLines("alice", nullptr));
}

// Records the manager's own calls of SetRemoteView.
class SetRemoteViewSpy : public tessaro::lumo::RtcManager {
 public:
  void SetRemoteView(const std::string& userId, void* view) override {
    // Keeps the complete id, including bytes after a NUL that the engine's trace would not show.
    calls.emplace_back(userId, view);
    // Passes the call on, so the table changes as it would without the spy.
    RtcManager::SetRemoteView(userId, view);
  }
  std::vector<std::pair<std::string, void*>> calls;
};

TEST_F(RemoteViewsTest, HideStoresNullThroughVirtualSetRemoteViewAlsoForUnknownUser) {
  auto spy = std::make_unique<SetRemoteViewSpy>();
  // Taken before the move, because the manager pointer owns the spy afterwards. It stays valid as
  // long as that pointer holds the same object.
  SetRemoteViewSpy& spyRef = *spy;
  manager = std::move(spy);
  InitManager();
  // Four bytes, so the id goes on past its NUL. The engine lines show "bo", while the spy must
  // receive all four bytes.
  const std::string unknown("bo\0b", 4);

  manager->HideRemoteVideo(unknown);

  EXPECT_EQ(Calls(), HideLines(unknown, 1));
  // Exactly one call is expected: a subclass that overrides SetRemoteView can rely on hearing of a
  // hide, even for a user that was never stored.
  EXPECT_THAT(spyRef.calls, ElementsAre(std::pair<std::string, void*>{unknown, nullptr}));
}

TEST_F(RemoteViewsTest, ShowScreenBeforeSetScreenViewAttachesNullWindow) {
  InitManager();

  manager->ShowRemoteScreen("bob");

  EXPECT_EQ(Calls(), ShowScreenLines("bob", nullptr));
}

// The screen window does not belong to a user. Hiding bob's screen leaves it in place, so carol's
// screen goes to the same window, and it changes only with the next SetScreenView.
TEST_F(RemoteViewsTest, HideScreenKeepsScreenWindowForEveryUser) {
  InitManager();
  manager->SetScreenView(firstWindow);
  EXPECT_THAT(Calls(), IsEmpty());
  manager->ShowRemoteScreen("bob");
  EXPECT_EQ(Calls(), ShowScreenLines("bob", firstWindow));

  manager->HideRemoteScreen("bob");
  EXPECT_EQ(Calls(), HideLines("bob", 2));

  manager->ShowRemoteScreen("carol");
  EXPECT_EQ(Calls(), ShowScreenLines("carol", firstWindow));
  manager->SetScreenView(secondWindow);
  manager->ShowRemoteScreen("bob");
  EXPECT_EQ(Calls(), ShowScreenLines("bob", secondWindow));
}

// The tested operations return the result of the last engine call they make: attaching for a show,
// unsubscribing for a hide. A show thus answers 21 although its subscription gave -22. The second
// round swaps the signs, so neither a failed nor a successful first call may change which result
// is returned.
TEST_F(RemoteViewsTest, ShowReturnsAttachResultAndHideScreenReturnsUnsubscribeResult) {
  InitManager();
  simengine::SetResult("SetupRemoteView", 21);
  simengine::SetResult("SubscribeRemoteVideo", -22);

  EXPECT_EQ(manager->ShowRemoteVideo("alice"), 21);
  EXPECT_EQ(manager->ShowRemoteScreen("alice"), 21);
  EXPECT_EQ(manager->HideRemoteScreen("alice"), -22);

  simengine::SetResult("SetupRemoteView", -31);
  simengine::SetResult("SubscribeRemoteVideo", 32);

  EXPECT_EQ(manager->ShowRemoteVideo("alice"), -31);
  EXPECT_EQ(manager->ShowRemoteScreen("alice"), -31);
  EXPECT_EQ(manager->HideRemoteScreen("alice"), 32);
}

TEST_F(RemoteViewsTest, BeforeInitViewsAnswerWithoutEngineCallAndKeepTable) {
  manager->SetRemoteView("alice", firstWindow);
  manager->SetScreenView(secondWindow);

  EXPECT_EQ(manager->ShowRemoteVideo("alice"), -1);
  // Before Init this must also leave the table alone. If it stored null as it does after Init, the
  // show at the end would attach no window for alice.
  manager->HideRemoteVideo("alice");
  EXPECT_EQ(manager->ShowRemoteScreen("alice"), -1);
  EXPECT_EQ(manager->HideRemoteScreen("alice"), -1);
  EXPECT_THAT(Calls(), IsEmpty());

  InitManager();
  manager->ShowRemoteVideo("alice");
  EXPECT_EQ(Calls(), ShowVideoLines("alice", firstWindow));
  manager->ShowRemoteScreen("alice");
  EXPECT_EQ(Calls(), ShowScreenLines("alice", secondWindow));
}

}  // namespace
}  // namespace lumo_test
