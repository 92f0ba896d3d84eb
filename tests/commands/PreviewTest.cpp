/*
 * Checks that StartPreview turns the stored window and profile number into three engine calls in a
 * fixed order: attach the window, set the encoding, begin the preview. SetLocalView and
 * SetVideoProfile make no engine call themselves; the next StartPreview uses what they stored,
 * even if that was before Init. Without a window, or before Init, StartPreview answers -1 and the
 * engine sees nothing. The tests compare the complete trace, so an extra, lost or reordered call
 * fails them.
 */
#include <ostream>
#include <string>
#include <vector>

#include "tests/commands/ViewRecordLines.h"
#include "tests/support/ManagerFixture.h"

namespace lumo_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PreviewTest : public ManagerTest {
 protected:
  // Any non-null value will do as a handle; null would count as no window and stop StartPreview.
  void* const window = Window(0x10);
};

// Size and frame rate vary by profile, while the bit rate of 512 is the same for all and so is
// fixed in the text.
std::string EncodingLine(int width, int height, int frameRate) {
  return "engine1.SetVideoEncoding({width=" + std::to_string(width) + " height=" + std::to_string(height) +
         " frameRate=" + std::to_string(frameRate) + " bitRate=512 zeros=yes})";
}

struct ProfileCase {
  const char* name;
  int profile;
  int width;
  int height;
  int frameRate;
};

void PrintTo(const ProfileCase& testCase, std::ostream* out) { *out << testCase.name; }

class PreviewProfileTest : public PreviewTest, public ::testing::WithParamInterface<ProfileCase> {};

// The profile cases share this body, so the call order is checked again for each of them.
TEST_P(PreviewProfileTest, StartPreviewAttachesWindowThenEncodesProfileThenBegins) {
  const ProfileCase& profile = GetParam();
  InitManager();
  manager->SetLocalView(window);
  manager->SetVideoProfile(profile.profile);

  manager->StartPreview();

  EXPECT_THAT(Calls(),
              ElementsAre("engine1.SetupLocalView(" + AttachingRecord(window) + ", 1)",
                          EncodingLine(profile.width, profile.height, profile.frameRate), "engine1.BeginPreview()"));
}

// Profile 0 gives 480x360 at 15 and profile 1 gives 1280x720 at 30. Any other number tried, above
// or below that range, falls back to 640x480 at 15.
INSTANTIATE_TEST_SUITE_P(Profiles, PreviewProfileTest,
                         ::testing::Values(ProfileCase{"Low", 0, 480, 360, 15}, ProfileCase{"High", 1, 1280, 720, 30},
                                           ProfileCase{"Two", 2, 640, 480, 15}, ProfileCase{"Three", 3, 640, 480, 15},
                                           ProfileCase{"MinusOne", -1, 640, 480, 15}),
                         [](const ::testing::TestParamInfo<ProfileCase>& test) {
                           return std::string(test.param.name);
                         });

// No SetVideoProfile call is made, so the 1280x720 at 30 must come from the manager's initial
// profile.
TEST_F(PreviewTest, NewManagerEncodesWithProfileOne) {
  InitManager();
  manager->SetLocalView(window);

  manager->StartPreview();

  EXPECT_THAT(Calls(), ElementsAre("engine1.SetupLocalView(" + AttachingRecord(window) + ", 1)",
                                   EncodingLine(1280, 720, 30), "engine1.BeginPreview()"));
}

// A failed attach or encoding neither stops the sequence nor changes the answer. -1 and -2 are not
// among the expected results, so returning either by mistake would show. The repeated starts also
// show that all three calls are made anew every time.
TEST_F(PreviewTest, StartPreviewReturnsBeginPreviewResultAlsoWhenSettingsFail) {
  InitManager();
  manager->SetLocalView(window);
  simengine::SetResult("SetupLocalView", -1);
  simengine::SetResult("SetVideoEncoding", -2);

  for (const int result : {-7, 0, 42}) {
    simengine::SetResult("BeginPreview", result);
    EXPECT_EQ(manager->StartPreview(), result);
    EXPECT_THAT(Calls(), ElementsAre("engine1.SetupLocalView(" + AttachingRecord(window) + ", 1)",
                                     EncodingLine(1280, 720, 30), "engine1.BeginPreview()"));
  }
}

TEST_F(PreviewTest, StartPreviewWithoutLocalWindowCallsNothing) {
  InitManager();
  EXPECT_EQ(manager->StartPreview(), -1);
  EXPECT_THAT(Calls(), IsEmpty());

  // Storing null after a real window must take the manager back to having none.
  manager->SetLocalView(window);
  manager->SetLocalView(nullptr);
  EXPECT_EQ(manager->StartPreview(), -1);
  EXPECT_THAT(Calls(), IsEmpty());
}

TEST_F(PreviewTest, WindowAndProfileTakeEffectAtNextStart) {
  InitManager();
  manager->SetLocalView(window);
  manager->StartPreview();
  // Drops the lines of the first start, so that the next check sees just what the two setters do.
  Calls();

  void* const otherWindow = Window(0x20);
  manager->SetVideoProfile(0);
  manager->SetLocalView(otherWindow);
  // A running preview is not touched: new settings wait for the next StartPreview.
  EXPECT_THAT(Calls(), IsEmpty());

  manager->StartPreview();
  EXPECT_THAT(Calls(), ElementsAre("engine1.SetupLocalView(" + AttachingRecord(otherWindow) + ", 1)",
                                   EncodingLine(480, 360, 15), "engine1.BeginPreview()"));
}

TEST_F(PreviewTest, ProfileIsReadWhenSet) {
  InitManager();
  manager->SetLocalView(window);
  int profile = 0;
  manager->SetVideoProfile(profile);
  // If the manager kept a reference to the variable, the start below would encode 1280x720 instead
  // of 480x360.
  profile = 1;

  manager->StartPreview();

  // Each wildcard stands for exactly one line, so the trace must still hold three calls.
  EXPECT_THAT(Calls(), ElementsAre(::testing::_, EncodingLine(480, 360, 15), ::testing::_));
}

// No window is set and no preview started, yet the call still reaches the engine, whose result
// comes back unchanged.
TEST_F(PreviewTest, StopPreviewReturnsEndPreviewResult) {
  InitManager();
  for (const int result : {-3, 0, 8}) {
    simengine::SetResult("EndPreview", result);
    EXPECT_EQ(manager->StopPreview(), result);
    EXPECT_THAT(Calls(), ElementsAre("engine1.EndPreview()"));
  }
}

TEST_F(PreviewTest, BeforeInitPreviewAnswersMinusOneWithoutEngineCall) {
  // With a window stored, the -1 below can come only from the missing Init.
  manager->SetLocalView(window);
  manager->SetVideoProfile(0);

  EXPECT_EQ(manager->StartPreview(), -1);
  EXPECT_EQ(manager->StopPreview(), -1);
  EXPECT_THAT(Calls(), IsEmpty());
}

TEST_F(PreviewTest, WindowAndProfileSetBeforeInitAreUsedAfterIt) {
  manager->SetLocalView(window);
  // Profile 3 encodes 640x480, which differs from the initial 1280x720, so an Init that reset the
  // profile would be noticed.
  manager->SetVideoProfile(3);
  InitManager();

  manager->StartPreview();

  EXPECT_THAT(Calls(), ElementsAre("engine1.SetupLocalView(" + AttachingRecord(window) + ", 1)",
                                   EncodingLine(640, 480, 15), "engine1.BeginPreview()"));
}

}  // namespace
}  // namespace lumo_test
