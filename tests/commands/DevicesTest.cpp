/*
 * Checks how the manager's device operations reach the engine's audio and video device managers,
 * by comparing return values and the recorded call trace. Recording, playout and camera share one
 * parameterised suite, in which a DeviceKind row pairs the host's member functions with the
 * operation names expected in the trace. Other tests cover the audio levels and the fixed answers
 * given before Init or when a device manager is null. A test sets the engine's answers, calls the
 * manager and then compares Calls(), which hands over the recorded lines and leaves the trace
 * empty for the next comparison.
 */
#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/ManagerFixture.h"

namespace lumo_test {
namespace {

using simengine::ListKind;
using tessaro::lumo::ListEntry;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using DevicesTest = ManagerTest;

// One of the three device kinds, with its host operations and the device
// manager's operations as the trace names them.
struct DeviceKind {
  const char* name;
  // Selects which list and active device the simengine setters change for this kind.
  ListKind list;
  std::string deviceManager;  // "audio1" or "video1"
  std::string listGetter;
  std::string activeGetter;
  std::string activeSetter;
  // Member pointers let one test body drive all three kinds; a host method whose signature changes
  // stops compiling here.
  std::vector<ListEntry> (RtcManager::*getDevices)();
  std::string (RtcManager::*getCurrent)();
  int (RtcManager::*setCurrent)(const std::string&);
};

// Test names and messages show the kind by name, not as raw bytes.
void PrintTo(const DeviceKind& kind, std::ostream* out) { *out << kind.name; }

// The fields are positional, so two swapped operation names still compile and show up as a trace
// mismatch. Recording and playout share audio1, which leaves the operation name to tell them
// apart.
const DeviceKind kRecording{"Recording",
                            ListKind::kRecording,
                            "audio1",
                            "GetRecordingDeviceList",
                            "GetActiveRecordingDevice",
                            "SetActiveRecordingDevice",
                            &RtcManager::GetRecordingDevices,
                            &RtcManager::GetCurrentRecordingDevice,
                            &RtcManager::SetCurrentRecordingDevice};
const DeviceKind kPlayout{"Playout",
                          ListKind::kPlayout,
                          "audio1",
                          "GetPlayoutDeviceList",
                          "GetActivePlayoutDevice",
                          "SetActivePlayoutDevice",
                          &RtcManager::GetPlayoutDevices,
                          &RtcManager::GetCurrentPlayoutDevice,
                          &RtcManager::SetCurrentPlayoutDevice};
const DeviceKind kCamera{"Camera",
                         ListKind::kCamera,
                         "video1",
                         "GetCameraDeviceList",
                         "GetActiveCamera",
                         "SetActiveCamera",
                         &RtcManager::GetCameraDevices,
                         &RtcManager::GetCurrentCamera,
                         &RtcManager::SetCurrentCamera};

class DeviceKindTest : public DevicesTest, public ::testing::WithParamInterface<DeviceKind> {
 protected:
  // The manager is dereferenced first because the standard smart pointers have no ->* operator.
  std::vector<ListEntry> GetDevices() { return ((*manager).*GetParam().getDevices)(); }
  std::string GetCurrent() { return ((*manager).*GetParam().getCurrent)(); }
  int SetCurrent(const std::string& device) { return ((*manager).*GetParam().setCurrent)(device); }
  // For kRecording and the outcome "devices1" this gives "audio1.GetRecordingDeviceList() ->
  // devices1".
  std::string ListGetterLine(const std::string& outcome) const {
    return GetParam().deviceManager + "." + GetParam().listGetter + "() -> " + outcome;
  }
};

// GoogleTest accepts only letters, digits and underscores here, and the names within one
// instantiation must differ.
std::string KindName(const ::testing::TestParamInfo<DeviceKind>& test) { return test.param.name; }

// The exact trace fixes one GetCount, one GetItem per index and Release after the last read. An
// extra read or a second Release fails the test even if the vector is right.
TEST_P(DeviceKindTest, ListHasItemsInIndexOrderAndIsReleasedOnce) {
  // The empty id and the empty name show that incomplete entries are kept, not skipped.
  simengine::SetList(GetParam().list, {{"id-0", "Device 0"}, {"", "Device 1"}, {"id-2", ""}});
  InitManager();

  EXPECT_THAT(GetDevices(),
              ElementsAre(ListEntry{"id-0", "Device 0"}, ListEntry{"", "Device 1"}, ListEntry{"id-2", ""}));
  EXPECT_THAT(Calls(), ElementsAre(ListGetterLine("devices1"), "devices1.GetCount() -> 3", "devices1.GetItem(0)",
                                   "devices1.GetItem(1)", "devices1.GetItem(2)", "devices1.Release()"));
}

// With a null list there is no object to count, read or release, so the getter line must be the
// whole trace.
TEST_P(DeviceKindTest, NullListGivesEmptyVectorAndNoRelease) {
  simengine::SetNullList(GetParam().list, true);
  InitManager();

  EXPECT_THAT(GetDevices(), IsEmpty());
  EXPECT_THAT(Calls(), ElementsAre(ListGetterLine("null")));
}

// The list does hold an item, so an empty result can come only from the count check. Release is
// still due because the engine did hand out a list.
TEST_P(DeviceKindTest, CountOfZeroOrLessReadsNoItemButReleases) {
  simengine::SetList(GetParam().list, {{"id-0", "Device 0"}});
  InitManager();

  // The engine numbers the lists it hands out and taking the trace does not restart that, so the
  // three rounds see devices1, devices2 and devices3.
  int listNumber = 0;
  // Negative counts matter because -1 or INT_MIN converted to an unsigned size would become a huge
  // number of items.
  for (const int count : {0, -1, INT_MIN}) {
    simengine::SetListCount(GetParam().list, count);
    const std::string list = "devices" + std::to_string(++listNumber);
    EXPECT_THAT(GetDevices(), IsEmpty());
    EXPECT_THAT(Calls(), ElementsAre(ListGetterLine(list), list + ".GetCount() -> " + std::to_string(count),
                                     list + ".Release()"));
  }
}

TEST_P(DeviceKindTest, CurrentDeviceIsEngineText) {
  InitManager();
  const std::string getterLine = GetParam().deviceManager + "." + GetParam().activeGetter + "()";

  // Quotes and non-ASCII bytes must come back unescaped and unconverted. The empty text is a valid
  // answer too and still takes one engine call.
  for (const std::string text : {"USB \"Mic\" \xc3\xa9", ""}) {
    simengine::SetActiveDevice(GetParam().list, text);
    EXPECT_EQ(GetCurrent(), text);
    EXPECT_THAT(Calls(), ElementsAre(getterLine));
  }
}

// The results 5 and -3 show that the engine's number is returned as it is, whatever its sign.
TEST_P(DeviceKindTest, SelectPassesTextUpToFirstNulAndReturnsResult) {
  InitManager();
  const std::string setter = GetParam().deviceManager + "." + GetParam().activeSetter;

  simengine::SetResult(GetParam().activeSetter, 5);
  EXPECT_EQ(SetCurrent("id-0"), 5);
  EXPECT_THAT(Calls(), ElementsAre(setter + "(\"id-0\")"));

  simengine::SetResult(GetParam().activeSetter, -3);
  // The length 7 is given because a string built from the bare literal would end at the NUL. The
  // engine receives C text, so of these seven bytes the trace shows "id".
  EXPECT_EQ(SetCurrent(std::string("id\0tail", 7)), -3);
  EXPECT_THAT(Calls(), ElementsAre(setter + "(\"id\")"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeviceKindTest, ::testing::Values(kRecording, kPlayout, kCamera), KindName);

// The values -7 and 255 must arrive without clamping. All four numbers differ, so a mix-up of the
// recording and playout sides would show in the trace or in a result.
TEST_F(DevicesTest, LevelsPassUnchangedToTheirSide) {
  InitManager();
  simengine::SetResult("GetRecordingDeviceLevel", 42);
  simengine::SetResult("GetPlayoutDeviceLevel", -8);

  manager->SetRecordingLevel(-7);
  manager->SetPlayoutLevel(255);
  EXPECT_EQ(manager->GetRecordingLevel(), 42);
  EXPECT_EQ(manager->GetPlayoutLevel(), -8);

  EXPECT_THAT(Calls(), ElementsAre("audio1.SetRecordingDeviceLevel(-7)", "audio1.SetPlayoutDeviceLevel(255)",
                                   "audio1.GetRecordingDeviceLevel()", "audio1.GetPlayoutDeviceLevel()"));
}

// A device operation and the check of its fixed answer without its device manager.
struct FixedAnswer {
  const char* name;
  // Uses the same numbering as SetNullDeviceManager, which lets the null-manager tests filter rows
  // by it.
  int deviceManagerKind;  // 0 audio, 1 video
  // The two level setters return nothing, so their rows just make the call and rely on the
  // caller's check of the trace.
  std::function<void(RtcManager&)> callAndCheck;
};

// Both no-call tests walk this one table. Lists and texts come back empty, the device setters give
// -1 and the level getters 0. A new device operation needs a row here to be covered by either
// test.
const std::vector<FixedAnswer>& FixedAnswers() {
  // Built once at the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<FixedAnswer> answers = {
      {"GetRecordingDevices", 0, [](RtcManager& m) { EXPECT_THAT(m.GetRecordingDevices(), IsEmpty()); }},
      {"GetCurrentRecordingDevice", 0, [](RtcManager& m) { EXPECT_EQ(m.GetCurrentRecordingDevice(), ""); }},
      {"SetCurrentRecordingDevice", 0, [](RtcManager& m) { EXPECT_EQ(m.SetCurrentRecordingDevice("id"), -1); }},
      {"SetRecordingLevel", 0, [](RtcManager& m) { m.SetRecordingLevel(3); }},
      {"GetRecordingLevel", 0, [](RtcManager& m) { EXPECT_EQ(m.GetRecordingLevel(), 0); }},
      {"GetPlayoutDevices", 0, [](RtcManager& m) { EXPECT_THAT(m.GetPlayoutDevices(), IsEmpty()); }},
      {"GetCurrentPlayoutDevice", 0, [](RtcManager& m) { EXPECT_EQ(m.GetCurrentPlayoutDevice(), ""); }},
      {"SetCurrentPlayoutDevice", 0, [](RtcManager& m) { EXPECT_EQ(m.SetCurrentPlayoutDevice("id"), -1); }},
      {"SetPlayoutLevel", 0, [](RtcManager& m) { m.SetPlayoutLevel(3); }},
      {"GetPlayoutLevel", 0, [](RtcManager& m) { EXPECT_EQ(m.GetPlayoutLevel(), 0); }},
      {"GetCameraDevices", 1, [](RtcManager& m) { EXPECT_THAT(m.GetCameraDevices(), IsEmpty()); }},
      {"GetCurrentCamera", 1, [](RtcManager& m) { EXPECT_EQ(m.GetCurrentCamera(), ""); }},
      {"SetCurrentCamera", 1, [](RtcManager& m) { EXPECT_EQ(m.SetCurrentCamera("id"), -1); }},
  };
  return answers;
}

// Answers the engine would give, so that a call reaching it would show.
void MakeEngineAnswersDiffer() {
  // The level setters are left out because they have no result. 77 differs from both fixed
  // numbers, -1 and 0.
  for (const char* operation : {"SetActiveRecordingDevice", "SetActivePlayoutDevice", "SetActiveCamera",
                                "GetRecordingDeviceLevel", "GetPlayoutDeviceLevel"}) {
    simengine::SetResult(operation, 77);
  }
  // One list entry and a non-empty active device differ from the empty vector and the empty text.
  for (const ListKind kind : {ListKind::kRecording, ListKind::kPlayout, ListKind::kCamera}) {
    simengine::SetList(kind, {{"id", "name"}});
    simengine::SetActiveDevice(kind, "active");
  }
}

// InitManager is deliberately not called, so the manager has no engine to ask.
TEST_F(DevicesTest, BeforeInitEveryDeviceOperationGivesFixedAnswerWithoutCall) {
  MakeEngineAnswersDiffer();
  for (const FixedAnswer& answer : FixedAnswers()) {
    // Adds the operation's name to a failure message, including failures raised inside the lambda.
    SCOPED_TRACE(answer.name);
    answer.callAndCheck(*manager);
    // Checked and emptied after each row, so a stray engine call is blamed on the operation that
    // made it.
    EXPECT_THAT(Calls(), IsEmpty());
  }
}

// A suite of its own because its parameter is the device manager's number, not a DeviceKind.
class NullDeviceManagerTest : public DevicesTest, public ::testing::WithParamInterface<int> {};

TEST_P(NullDeviceManagerTest, OperationsOfMissingManagerGiveFixedAnswerWithoutCall) {
  const int missingKind = GetParam();
  MakeEngineAnswersDiffer();
  // Set before InitManager, so that the start-up already meets the null device manager.
  simengine::SetNullDeviceManager(missingKind, true);
  InitManager();

  for (const FixedAnswer& answer : FixedAnswers()) {
    // The other kind still has its device manager and would give the engine's answers, so its rows
    // do not apply. With missingKind 1 just the three camera rows run.
    if (answer.deviceManagerKind != missingKind) {
      continue;
    }
    SCOPED_TRACE(answer.name);
    answer.callAndCheck(*manager);
    EXPECT_THAT(Calls(), IsEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, NullDeviceManagerTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& test) {
                           return test.param == 0 ? std::string("Audio") : std::string("Video");
                         });

}  // namespace
}  // namespace lumo_test
