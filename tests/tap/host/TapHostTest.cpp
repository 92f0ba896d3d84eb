// A host of the engine library run with the tap in the stand-in's place (the
// test runs with the tap's folder first on the library path): what passes
// through the tap arrives unchanged, the listener base's default callbacks run
// the vendor's, and relaying a small-text event allocates nothing in the tap.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/OrvoEngine.h"
#include "simengine/SimControl.h"

namespace {

thread_local long theAllocations = 0;

}  // namespace

void* operator new(std::size_t size) {
  ++theAllocations;
  if (void* block = std::malloc(size == 0 ? 1 : size)) {
    return block;
  }
  throw std::bad_alloc();
}
// The nothrow form too (std::stable_sort's buffer takes it), so that every block
// freed here came from malloc.
void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  ++theAllocations;
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t /*size*/) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t& /*tag*/) noexcept { std::free(block); }

namespace {

using OrvoRTCSdk::OrvoEngine;
using ::testing::ElementsAre;

// Overrides two callbacks; the others run the engine library's base.
class HostListener final : public OrvoRTCSdk::OrvoEngineEventListener {
 public:
  void OnUserValueEventA(const char* userId, int a) override {
    last = userId;
    value = a;
  }
  void OnValueEvent(int a) override { value = a; }
  void* DeletingDestructorSlot(unsigned /*flags*/) override { return this; }

  std::string last;
  int value = 0;
};

class TapHostTest : public ::testing::Test {
 protected:
  TapHostTest() {
    simengine::Reset();
    engine = OrvoEngine::Create("{}");
    simengine::TakeTrace();
  }
  ~TapHostTest() override { simengine::Reset(); }

  OrvoEngine* engine = nullptr;
};

TEST_F(TapHostTest, RunsWithTheTapAsTheEngineLibrary) {
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&OrvoEngine::Create), &info), 0);
  EXPECT_THAT(info.dli_fname, ::testing::HasSubstr("tap-bin/libOrvoRTCSdk.so"));
  ASSERT_NE(engine, nullptr);
}

TEST_F(TapHostTest, CallsAndAnswersPassUnchanged) {
  simengine::SetResult("EngineCommandF", -17);
  simengine::SetList(simengine::ListKind::kCamera, {{"cam-9", "Camera \"9\""}});
  simengine::SetActiveDevice(simengine::ListKind::kCamera, "cam-9");
  EXPECT_EQ(engine->EngineCommandF(1, 2, 3), -17);
  void* manager = nullptr;
  EXPECT_EQ(engine->QueryDeviceManager(1, &manager), 0);
  auto* video = static_cast<OrvoRTCSdk::IOrvoEngineVideoDeviceManager*>(manager);
  ASSERT_NE(video, nullptr);
  OrvoRTCSdk::DeviceList* cameras = video->GetCameraDeviceList();
  ASSERT_NE(cameras, nullptr);
  ASSERT_EQ(cameras->GetCount(), 1);
  const OrvoRTCSdk::EngineListItem item = cameras->GetItem(0);
  EXPECT_STREQ(item.first.c_str(), "cam-9");
  EXPECT_STREQ(item.second.c_str(), "Camera \"9\"");
  cameras->Release();
  EXPECT_STREQ(video->GetActiveCamera().c_str(), "cam-9");
  video->Release();
  EXPECT_THAT(simengine::TakeTrace(),
              ElementsAre("engine1.EngineCommandF(1, 2, 3)", "engine1.QueryDeviceManager(1) -> video1",
                          "video1.GetCameraDeviceList() -> devices1", "devices1.GetCount() -> 1", "devices1.GetItem(0)",
                          "devices1.Release()", "video1.GetActiveCamera()", "video1.Release()"));
}

TEST_F(TapHostTest, CallsAfterReleaseStillReachTheVendor) {
  void* manager = nullptr;
  engine->QueryDeviceManager(0, &manager);
  auto* audio = static_cast<OrvoRTCSdk::IOrvoEngineAudioDeviceManager*>(manager);
  OrvoRTCSdk::DeviceList* list = audio->GetPlayoutDeviceList();
  ASSERT_NE(list, nullptr);
  list->Release();
  EXPECT_EQ(list->GetCount(), 0);  // the library's fault, passed on as it is
  list->Release();
  audio->Release();
  EXPECT_THAT(simengine::TakeTrace(),
              ElementsAre("engine1.QueryDeviceManager(0) -> audio1", "audio1.GetPlayoutDeviceList() -> devices1",
                          "devices1.Release()", "devices1.GetCount() -> 0", "!! devices1.GetCount() after Release()",
                          "devices1.Release()", "!! devices1.Release() twice", "audio1.Release()"));
}

TEST_F(TapHostTest, EventsReachTheHostsListenerAndDefaultsRunTheVendorsBase) {
  HostListener listener;
  EXPECT_EQ(engine->SetEngineEventListener(&listener), 0);
  OrvoRTCSdk::OrvoEngineEventListener* registered = simengine::LastListener();
  ASSERT_NE(registered, nullptr);
  EXPECT_NE(registered, &listener);  // the tap's relay
  registered->OnUserValueEventA("remote-7", 7);
  EXPECT_EQ(listener.last, "remote-7");
  EXPECT_EQ(listener.value, 7);
  const auto before = simengine::ListenerBaseCalls();
  registered->OnTextEvent("left to the base");
  registered->OnEntryListEvent(nullptr, 0, 3);
  auto after = simengine::ListenerBaseCalls();
  after.erase(after.begin(), after.begin() + static_cast<long>(before.size()));
  EXPECT_THAT(after, ElementsAre("OnTextEvent", "OnEntryListEvent"));
  engine->SetEngineEventListener(nullptr);
}

TEST_F(TapHostTest, ASmallTextEventAllocatesNothingInTheTap) {
  HostListener listener;
  engine->SetEngineEventListener(&listener);
  OrvoRTCSdk::OrvoEngineEventListener* relay = simengine::LastListener();
  relay->OnUserValueEventA("warm-up", 0);  // this thread's first line
  relay->OnValueEvent(0);
  listener.last.reserve(64);
  const long before = theAllocations;
  for (int i = 0; i < 100; ++i) {
    relay->OnUserValueEventA("remote-user-1", i);
    relay->OnValueEvent(i);
  }
  EXPECT_EQ(theAllocations - before, 0);
  EXPECT_EQ(listener.value, 99);
  // The count sees the tap's allocations: wrapping a device manager allocates its wrapper.
  void* manager = nullptr;
  const long beforeWrap = theAllocations;
  ASSERT_EQ(engine->QueryDeviceManager(OrvoRTCSdk::kAudioDeviceManagerKind, &manager), 0);
  EXPECT_GT(theAllocations - beforeWrap, 0);
  static_cast<OrvoRTCSdk::IOrvoEngineAudioDeviceManager*>(manager)->Release();
  engine->SetEngineEventListener(nullptr);
}

}  // namespace
