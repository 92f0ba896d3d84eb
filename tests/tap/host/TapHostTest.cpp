// A host of the engine library run with the tap in the stand-in's place (the
// test runs with the tap's folder first on the library path): what passes
// through the tap arrives unchanged, the listener base's default callbacks run
// the vendor's, and relaying a small-text event allocates nothing in the tap.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// The records whose layout is the engine's, passed by reference: the tap passes
// the references on and reads nothing behind them. Each points into a page that
// cannot be read, so that a read ends the test.
TEST_F(TapHostTest, RecordsLeftToTheEngineAreNeverRead) {
  HostListener listener;
  ASSERT_EQ(engine->SetEngineEventListener(&listener), 0);
  OrvoRTCSdk::OrvoEngineEventListener* relay = simengine::LastListener();
  const long page = sysconf(_SC_PAGESIZE);
  void* unreadable = mmap(nullptr, static_cast<std::size_t>(page), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(unreadable, MAP_FAILED);
  const auto before = simengine::ListenerBaseCalls().size();
  relay->OnScreenSharePublishStateChangedWithInfo(OrvoRTCSdk::OrvoEnginePublishState{},
                                                  OrvoRTCSdk::OrvoEnginePublishState{}, 5, "channel-5",
                                                  *static_cast<OrvoRTCSdk::OrvoEngineScreenShareInfo*>(unreadable));
  relay->OnVideoDeviceStateChanged(*static_cast<const OrvoRTCSdk::OrvoEngineDeviceInfo*>(unreadable),
                                   OrvoRTCSdk::OrvoEngineExternalDeviceType{},
                                   OrvoRTCSdk::OrvoEngineExternalDeviceState{});
  relay->OnDownlinkMessageNotify(*static_cast<const OrvoRTCSdk::OrvoEngineMessage*>(unreadable));
  relay->OnUplinkMessageResponse(*static_cast<const OrvoRTCSdk::OrvoEngineMessageResponse*>(unreadable));
  auto after = simengine::ListenerBaseCalls();
  after.erase(after.begin(), after.begin() + static_cast<long>(before));
  EXPECT_THAT(after, ElementsAre("OnScreenSharePublishStateChangedWithInfo", "OnVideoDeviceStateChanged",
                                 "OnDownlinkMessageNotify", "OnUplinkMessageResponse"));
  engine->SetEngineEventListener(nullptr);
  munmap(unreadable, static_cast<std::size_t>(page));
}

// Records of layouts the tap was not built with, passed where the engine passes
// its OrvoEngineStats: in integer registers, in SSE registers (x86_64) and in
// memory, and of sizes other than the project's 16 bytes on every ABI.
struct ThreeWords {
  std::uint32_t words[3];
};
struct ThreeFloats {
  float values[3];
};
struct ThirteenWords {
  std::uint32_t words[13];
};

template <typename Record>
Record Numbered(int seed) {
  Record record{};
  unsigned char bytes[sizeof(Record)];
  for (std::size_t i = 0; i < sizeof bytes; ++i) {
    bytes[i] = static_cast<unsigned char>(seed + 3 * static_cast<int>(i) + 1);
  }
  std::memcpy(&record, bytes, sizeof record);
  return record;
}

// Whether the two carry the same bytes, as the engine laid them out.
template <typename Record>
bool Same(const Record& a, const Record& b) {
  std::array<unsigned char, sizeof(Record)> left{};
  std::array<unsigned char, sizeof(Record)> right{};
  std::memcpy(left.data(), &a, sizeof a);
  std::memcpy(right.data(), &b, sizeof b);
  return left == right;
}

// What the listener's own slot received.
template <typename Record>
struct Received {
  static inline void* self = nullptr;
  static inline int result = 0;
  static inline Record record{};
  static inline int calls = 0;
  // The slot's function, with the engine's record: a member function's convention
  // on Linux (the object first, every argument on the stack or in registers).
  static void Leave(void* listener, int leaveResult, Record leaveRecord) {
    self = listener;
    result = leaveResult;
    record = leaveRecord;
    ++calls;
  }
};

// The frame of a call made at this depth: equal before and after a call that
// left the stack as it found it.
[[gnu::noinline]] std::uintptr_t FrameHere() { return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)); }

// The engine calling the listener's OnLeaveChannelResult slot with its own record.
template <typename Record>
void EngineLeaves(OrvoRTCSdk::OrvoEngineEventListener* listener, int result, const Record& record) {
  constexpr std::size_t kLeaveSlot = 2;  // after the destructor slot and OnJoinChannelResult
  using Leave = void (*)(void*, int, Record);
  const auto leave = reinterpret_cast<Leave>((*reinterpret_cast<void***>(listener))[kLeaveSlot]);
  leave(listener, result, record);
}

template <typename Record>
class TapUnknownRecordTest : public TapHostTest {};

using UnknownRecords = ::testing::Types<ThreeWords, ThreeFloats, ThirteenWords>;
TYPED_TEST_SUITE(TapUnknownRecordTest, UnknownRecords);

// The relay's slot passes every argument on as the engine laid it out, to the
// listener's own slot, and returns with the engine's stack as it was.
TYPED_TEST(TapUnknownRecordTest, ReachesTheListenerUntouched) {
  HostListener listener;
  // The listener's own vtable, its OnLeaveChannelResult taking the engine's record.
  constexpr std::size_t kBefore = 2;  // the offset to the top and the type information
  constexpr std::size_t kSlots = 70;  // the destructor slot and 69 callbacks
  void** const own = *reinterpret_cast<void***>(&listener);
  std::array<void*, kBefore + kSlots> table{};
  std::memcpy(table.data(), own - kBefore, sizeof table);
  table[kBefore + 2] = reinterpret_cast<void*>(&Received<TypeParam>::Leave);
  *reinterpret_cast<void***>(&listener) = table.data() + kBefore;

  ASSERT_EQ(this->engine->SetEngineEventListener(&listener), 0);
  OrvoRTCSdk::OrvoEngineEventListener* relay = simengine::LastListener();
  const TypeParam record = Numbered<TypeParam>(40);
  volatile std::uint32_t canary[4] = {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u};
  const std::uintptr_t frame = FrameHere();
  EngineLeaves(relay, 42, record);
  EXPECT_EQ(FrameHere(), frame);
  EXPECT_EQ(canary[0] + canary[1] + canary[2] + canary[3], 0xAAAAAAAAu);
  EXPECT_EQ(Received<TypeParam>::calls, 1);
  EXPECT_EQ(Received<TypeParam>::self, static_cast<void*>(&listener));
  EXPECT_EQ(Received<TypeParam>::result, 42);
  EXPECT_TRUE(Same(Received<TypeParam>::record, record));
  this->engine->SetEngineEventListener(nullptr);
  *reinterpret_cast<void***>(&listener) = own;
}

// A listener that leaves the callback to the engine library's base: the tap's
// base passes it on to the vendor's own default, the stack as it was.
TYPED_TEST(TapUnknownRecordTest, ReachesTheVendorsDefaultUntouched) {
  HostListener listener;
  ASSERT_EQ(this->engine->SetEngineEventListener(&listener), 0);
  OrvoRTCSdk::OrvoEngineEventListener* relay = simengine::LastListener();
  const auto before = simengine::ListenerBaseCalls().size();
  const std::uintptr_t frame = FrameHere();
  EngineLeaves(relay, 43, Numbered<TypeParam>(50));
  EXPECT_EQ(FrameHere(), frame);
  auto after = simengine::ListenerBaseCalls();
  after.erase(after.begin(), after.begin() + static_cast<long>(before));
  EXPECT_THAT(after, ElementsAre("OnLeaveChannelResult"));
  this->engine->SetEngineEventListener(nullptr);
}

}  // namespace
