// The engine destroying its listener through the Microsoft ABI's one destructor
// slot: a manager built with mingw g++, registered with the Microsoft-ABI stand-in
// engine, is destroyed whole by the engine's `delete` (flags 1, memory freed) and
// by its explicit destructor call (flags 0, memory kept), each running the
// manager's destructor: the registration withdrawn, the device managers given
// back, then the engine library's base destructor.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "manager/RtcManager.h"
#include "simengine/msabi/MsabiEngineControl.h"

namespace lumo_test {
namespace {

using tessaro::lumo::RtcManager;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

template <typename Function>
Function Find(const char* name) {
  HMODULE engine = GetModuleHandleA("OrvoRTCSdk.dll");
  return engine == nullptr ? nullptr
                           : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(engine, name)));
}

class MsabiDestructorSlotTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(trace && clearTrace && destroyListener) << "the Microsoft-ABI stand-in's control functions";
  }

  std::vector<std::string> TakeTrace() const {
    std::string text(static_cast<std::size_t>(trace(nullptr, 0)) + 1, '\0');
    text.resize(static_cast<std::size_t>(trace(text.data(), static_cast<int>(text.size()))));
    clearTrace();
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
      lines.push_back(line);
    }
    return lines;
  }

  OrvoSimTraceFunction trace = Find<OrvoSimTraceFunction>("OrvoSimTrace");
  OrvoSimClearTraceFunction clearTrace = Find<OrvoSimClearTraceFunction>("OrvoSimClearTrace");
  OrvoSimDestroyListenerFunction destroyListener = Find<OrvoSimDestroyListenerFunction>("OrvoSimDestroyListener");
};

TEST_P(MsabiDestructorSlotTest, TheEngineDestroyingItsListenerDestroysTheWholeManager) {
  const bool freeMemory = GetParam() != 0;
  alignas(RtcManager) static unsigned char storage[sizeof(RtcManager)];
  RtcManager* manager = freeMemory ? new RtcManager() : new (storage) RtcManager();
  manager->Init("logs", 1);
  TakeTrace();

  ASSERT_EQ(destroyListener(freeMemory ? 1 : 0), 1);
  EXPECT_THAT(TakeTrace(), ElementsAre(MatchesRegex("engine\\d+\\.SetEngineEventListener\\(0x0\\)"),
                                       MatchesRegex("video\\d+\\.Release\\(\\)"),
                                       MatchesRegex("audio\\d+\\.Release\\(\\)"), "base.~OrvoEngineEventListener()"));
  EXPECT_EQ(destroyListener(1), 0) << "the destroyed manager withdrew its registration";
}

INSTANTIATE_TEST_SUITE_P(Flags, MsabiDestructorSlotTest, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& flags) {
                           return flags.param != 0 ? std::string("Delete") : std::string("DestroyInPlace");
                         });

}  // namespace
}  // namespace lumo_test
