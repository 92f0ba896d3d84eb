// One host session on the DLL to ship: lumo_media.dll, built with mingw g++ and
// bound to an engine DLL built with the Microsoft ABI (here our stand-in,
// simengine/msabi). The host loads the library as a real host does and checks,
// step by step, what the engine received (its trace) and what the host heard.
// The transcript of the session goes to standard output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "entry/LumoMedia.h"
#include "manager/RtcManager.h"
#include "simengine/msabi/MsabiEngineControl.h"
#include "tests/support/RecordingListener.h"

namespace lumo_test {
namespace {

using tessaro::lumo::ListEntry;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// The engine DLL's control functions, found by name as a host's test would.
struct EngineControl {
  // All three stay null until SetUp has looked them up; a missing export leaves its pointer null,
  // which SetUp turns into a failed test before the first call.
  OrvoSimTraceFunction trace = nullptr;
  OrvoSimClearTraceFunction clearTrace = nullptr;
  OrvoSimFireEventsFunction fireEvents = nullptr;
};

// The detour through void* lets FARPROC become any function pointer type without a mismatched-cast
// warning. A name the module does not export comes back as null.
template <typename Function>
Function Find(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The engine's trace since the last look, one call a line, printed as the transcript.
std::vector<std::string> EngineCalls(const EngineControl& engine) {
  // A null buffer only asks for the length, and the extra byte leaves room for the terminator: a
  // trace of 20 characters gets 21 bytes, then the second call's result cuts the string back to
  // 20.
  std::string text(static_cast<std::size_t>(engine.trace(nullptr, 0)) + 1, '\0');
  text.resize(static_cast<std::size_t>(engine.trace(text.data(), static_cast<int>(text.size()))));
  // Emptying the trace after each look is what lets every step below list only its own calls.
  engine.clearTrace();
  std::vector<std::string> lines;
  std::istringstream stream(text);
  // An empty trace gives no line at all, not one empty line, so IsEmpty can mean that the engine
  // was not called.
  for (std::string line; std::getline(stream, line);) {
    std::printf("engine<- %s\n", line.c_str());
    lines.push_back(line);
  }
  return lines;
}

void Step(const char* title) { std::printf("-- %s --\n", title); }

// Writes an address in the trace's own notation, so that an expected line can hold a pointer known
// only at run time.
std::string Hex(const void* pointer) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(pointer)));
  return text;
}

class MsabiSessionTest : public ::testing::Test {
 protected:
  // A failed ASSERT here skips the test body but not TearDown, which therefore has to cope with a
  // library that never loaded.
  void SetUp() override {
    library = LoadLibraryA("lumo_media.dll");
    ASSERT_NE(library, nullptr) << "lumo_media.dll or a DLL it imports is missing, error " << GetLastError();
    // The host keeps the engine loaded after unloading lumo_media, to read what it saw.
    engineModule = LoadLibraryA("OrvoRTCSdk.dll");
    // The engine is already in the process as an import of lumo_media.dll, so loading it by name
    // yields that same module with one more reference, and the trace read here is the one the
    // manager writes to.
    ASSERT_NE(engineModule, nullptr);
    create = Find<CreateInstanceFunction>(library, "CreateInstance");
    release = Find<ReleaseInstanceFunction>(library, "ReleaseInstance");
    engine.trace = Find<OrvoSimTraceFunction>(engineModule, "OrvoSimTrace");
    engine.clearTrace = Find<OrvoSimClearTraceFunction>(engineModule, "OrvoSimClearTrace");
    engine.fireEvents = Find<OrvoSimFireEventsFunction>(engineModule, "OrvoSimFireEvents");
    ASSERT_TRUE(create && release && engine.trace && engine.clearTrace && engine.fireEvents);
  }
  void TearDown() override {
    // Null also after the test body has unloaded the library itself; freeing it again would drop a
    // reference the test does not hold.
    if (library != nullptr) {
      FreeLibrary(library);
    }
  }

  HMODULE library = nullptr;
  HMODULE engineModule = nullptr;
  CreateInstanceFunction create = nullptr;
  ReleaseInstanceFunction release = nullptr;
  EngineControl engine;
};

// One long test because the steps build on each other: the manager, its engine1, audio1 and video1
// and the running preview carry over, and each look at the trace must drain it before the next
// step.
TEST_F(MsabiSessionTest, WholeSessionReachesTheEngineAndItsEventsReachTheHost) {
  Step("CreateInstance: the manager's engine base is the engine library's");
  tessaro::lumo::RtcManager* manager = create();
  ASSERT_NE(manager, nullptr);
  // The cast moves the pointer to the listener base inside the manager, which may lie at another
  // address than the manager itself. This is the address the engine must receive in Init.
  const void* engineSide = static_cast<OrvoRTCSdk::OrvoEngineEventListener*>(manager);
  EXPECT_THAT(EngineCalls(engine), ElementsAre("base.OrvoEngineEventListener()"));

  auto listener = std::make_shared<RecordingListener>();
  std::vector<DWORD> eventThreads;
  // Runs inside each callback, on whichever thread delivers it; the vector is read only after
  // fireEvents has returned.
  listener->SetDuringCall([&eventThreads] { eventThreads.push_back(GetCurrentThreadId()); });
  manager->SetListener(listener);

  Step("Init: nine engine calls");
  manager->Init("msabi-logs", 2);
  EXPECT_THAT(
      EngineCalls(engine),
      ElementsAre("OrvoEngine::SetLogDirPath(\"msabi-logs\")", "OrvoEngine::SetLogLevel(4)",
                  "OrvoEngine::Create(\"{\\\"user_specified_video_capture_mode\\\" : \\\"ds2\\\"}\") -> engine1",
                  "engine1.SetEngineEventListener(" + Hex(engineSide) + ")", "engine1.SetStartupOptionA(1)",
                  "engine1.SetStartupOptionB(0)", "engine1.QueryDeviceManager(0) -> audio1",
                  "engine1.QueryDeviceManager(1) -> video1", "engine1.SetStartupOptionC(0)"));

  Step("Device lists and the three active devices (values returned by the engine)");
  // The trace below shows each list released before the next getter starts, so the returned
  // entries must hold their own texts and not point into the engine's list.
  EXPECT_THAT(manager->GetRecordingDevices(), ElementsAre(Pair("mic-1", "Microphone"), Pair("mic-2", "Headset")));
  EXPECT_THAT(manager->GetPlayoutDevices(), ElementsAre(Pair("spk-1", "Speakers")));
  EXPECT_THAT(manager->GetCameraDevices(), ElementsAre(Pair("cam-1", "Camera")));
  EXPECT_THAT(manager->GetScreenShareSources(0), ElementsAre(Pair("1", "Screen 1"), Pair("2", "Window 2")));
  EXPECT_EQ(manager->GetCurrentRecordingDevice(), "mic-1");
  EXPECT_EQ(manager->GetCurrentPlayoutDevice(), "spk-1");
  EXPECT_EQ(manager->GetCurrentCamera(), "cam-1");
  // Device lists are counted once, but the source list is counted before every item: two sources
  // give three GetCount calls, the last ending the loop, and two GetItem calls for each source.
  // The argument 0 reaches the engine as false.
  EXPECT_THAT(
      EngineCalls(engine),
      ElementsAre("audio1.GetRecordingDeviceList() -> devices1", "devices1.GetCount() -> 2", "devices1.GetItem(0)",
                  "devices1.GetItem(1)", "devices1.Release()", "audio1.GetPlayoutDeviceList() -> devices2",
                  "devices2.GetCount() -> 1", "devices2.GetItem(0)", "devices2.Release()",
                  "video1.GetCameraDeviceList() -> devices3", "devices3.GetCount() -> 1", "devices3.GetItem(0)",
                  "devices3.Release()", "engine1.GetScreenShareSourceList(false) -> sources1",
                  "sources1.GetCount() -> 2", "sources1.GetItem(0)", "sources1.GetItem(0)", "sources1.GetCount() -> 2",
                  "sources1.GetItem(1)", "sources1.GetItem(1)", "sources1.GetCount() -> 2", "sources1.Release()",
                  "audio1.GetActiveRecordingDevice()", "audio1.GetActivePlayoutDevice()", "video1.GetActiveCamera()"));
  EXPECT_EQ(manager->SetCurrentCamera("cam-1"), 0);
  EXPECT_THAT(EngineCalls(engine), ElementsAre("video1.SetActiveCamera(\"cam-1\")"));

  Step("Preview");
  // An arbitrary number in place of a window, followed only into viewHandle. It has to be set
  // first, as StartPreview answers -1 while the local view is null.
  manager->SetLocalView(reinterpret_cast<void*>(0x1234));
  EXPECT_EQ(manager->StartPreview(), 0);
  EXPECT_THAT(EngineCalls(engine),
              ElementsAre("engine1.SetupLocalView({viewHandle=0x1234 displayMode=2 enableFlag=1 zeros=yes}, 1)",
                          "engine1.SetVideoEncoding({width=1280 height=720 frameRate=30 bitRate=512 zeros=yes})",
                          "engine1.BeginPreview()"));

  Step("Join: the record as the engine received it");
  // Every text differs, so two swapped fields would show in the trace. The engine's record has
  // another order (B, C, A, E, D), and textC is also passed as the separate channel argument.
  tessaro::lumo::JoinInfo info;
  info.textA = "app";
  info.textB = "token";
  info.textC = "channel-1";
  info.textD = "user";
  info.textE = "host";
  // Negative and too large for 32 bits, so a lost sign or a cut upper half would change the traced
  // number.
  info.number = -1234567890123LL;
  // A single text here, which the engine receives as listA with a count of 1.
  info.listItem = "camera";
  manager->JoinChannel(info);
  EXPECT_THAT(EngineCalls(engine),
              ElementsAre("OrvoEngine::SetLogLevel(3)", "engine1.SetJoinOptionA(1)", "engine1.SetJoinOptionB(1)",
                          "engine1.SetJoinOptionC(0)",
                          "engine1.EnterChannel({textB=\"token\" textC=\"channel-1\" textA=\"app\" textE=\"host\" "
                          "textD=\"user\" zeros=yes listA=[\"camera\"] listACount=1 listB=[\"\"] listBCount=1 "
                          "number=-1234567890123}, \"channel-1\")"));

  Step("Events from the engine's own thread");
  // Returns the id of the thread that fired the events, 0 meaning none did. The checks below do
  // not wait, so they rely on delivery being over by now.
  const DWORD engineThread = engine.fireEvents();
  ASSERT_NE(engineThread, 0u);
  EXPECT_NE(engineThread, GetCurrentThreadId());
  // Calls() leaves the record in place for the check below; TakeCalls() then empties it, so the
  // last check of the session sees only later events.
  for (const std::string& heard : listener->Calls()) {
    std::printf("event -> %s\n", heard.c_str());
  }
  EXPECT_THAT(
      listener->TakeCalls(),
      ElementsAre("OnJoinChannelResult(0, \"channel-1\", 7)", "OnUserValueEventA(\"remote-user-1\", 3)",
                  "OnEntryListEvent([{\"entry-1\", true, 10, 11}, {\"entry-2\", false, 20, 21}], 5)",
                  "OnTextRecordEventA({\"record-text\", 0, 0, 0, 0, 0, 0})", "OnTextValueEventA(\"text-a\", 9)"));
  // Five host events, five equal ids: the manager passes each on directly, without moving it to
  // another thread.
  EXPECT_THAT(eventThreads, ElementsAre(engineThread, engineThread, engineThread, engineThread, engineThread));
  // The two callbacks the manager leaves to the base ran the engine's own
  // implementation, the by-value stats included, and the host heard nothing of them.
  EXPECT_THAT(EngineCalls(engine), ElementsAre("base.OnLeaveChannelResult", "base.OnUserVideoEnabled"));

  Step("Leave");
  // The host never stopped the preview, so leaving is expected to end it before the channel is
  // left.
  EXPECT_EQ(manager->LeaveChannel(), 0);
  EXPECT_THAT(EngineCalls(engine), ElementsAre("engine1.EndPreview()", "engine1.ExitChannel()"));

  Step("ReleaseInstance, then unloading: the registration is withdrawn");
  // Releasing destroys nothing yet, hence the empty trace. The manager goes when the library is
  // unloaded, and the pointer must not be used after that.
  release(manager);
  EXPECT_THAT(EngineCalls(engine), IsEmpty());
  ASSERT_TRUE(FreeLibrary(library));
  // Tells TearDown that the library is already unloaded.
  library = nullptr;
  // The registration goes first, so the engine has no listener left while the manager is taken
  // apart; the devices follow in the reverse of the order Init fetched them.
  EXPECT_THAT(EngineCalls(engine), ElementsAre("engine1.SetEngineEventListener(0x0)", "video1.Release()",
                                               "audio1.Release()", "base.~OrvoEngineEventListener()"));
  EXPECT_THAT(listener->Calls(), IsEmpty());
}

}  // namespace
}  // namespace lumo_test
