// An engine passing OnLeaveChannelResult a record of another size than the one
// lumo_media and the tap were built with (the stats record's layout is the
// engine's): the stand-in, on 32-bit Windows, pushes 1 to 13 words where the
// project declares 4, calls the registered listener's slot and checks that its
// stack pointer and callee-saved registers come back as they went
// (OrvoSimLeaveWithRecord, simengine/CallWithRecord.h). Run directly on the
// stand-in and, by tap/CheckUnknownRecord.cmake, through a tap, whose relay must
// pass the record on untouched to this listener's slot: the Microsoft-ABI tap
// over the Microsoft-ABI stand-in (preset win32-msabi), the g++ tap over the g++
// stand-in (preset win32).
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstring>
#include <type_traits>

#include "engine/OrvoEngine.h"
#include "simengine/msabi/MsabiEngineControl.h"

namespace lumo_test {
namespace {

template <int N>
struct Words {
  unsigned values[N];
};

// What the listener's slot received.
template <int N>
struct Received {
  static inline void* self = nullptr;
  static inline int result = 0;
  static inline Words<N> words{};
  static inline int calls = 0;
};

// The listener's OnLeaveChannelResult with the engine's record: thiscall, the
// listener in ecx, the callee clearing the result and the N words.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"  // thiscall on a plain function: what the vftable calls
template <int N>
__attribute__((thiscall)) void Leave(void* self, int result, Words<N> words) {
  Received<N>::self = self;
  Received<N>::result = result;
  Received<N>::words = words;
  ++Received<N>::calls;
}
#pragma GCC diagnostic pop

class HostListener final : public OrvoRTCSdk::OrvoEngineEventListener {
 public:
  void* DeletingDestructorSlot(unsigned /*flags*/) override { return this; }
};

template <typename Size>
class UnknownRecordTest : public ::testing::Test {};

using Sizes = ::testing::Types<std::integral_constant<int, 1>, std::integral_constant<int, 3>,
                               std::integral_constant<int, 8>, std::integral_constant<int, 13>>;
TYPED_TEST_SUITE(UnknownRecordTest, Sizes);

TYPED_TEST(UnknownRecordTest, ReachesTheListenerWithTheEnginesStackIntact) {
  constexpr int kWords = TypeParam::value;
  HMODULE library = GetModuleHandleA("OrvoRTCSdk.dll");
  ASSERT_NE(library, nullptr);
  const auto leave = reinterpret_cast<OrvoSimLeaveWithRecordFunction>(
      reinterpret_cast<void*>(GetProcAddress(library, "OrvoSimLeaveWithRecord")));
  ASSERT_NE(leave, nullptr);
  OrvoRTCSdk::OrvoEngine* engine = OrvoRTCSdk::OrvoEngine::Create("{}");
  ASSERT_NE(engine, nullptr);

  // The listener's own vtable but for OnLeaveChannelResult, which takes the engine's record.
  HostListener listener;
  constexpr std::size_t kBefore = 2;  // the offset to the top and the type information
  constexpr std::size_t kSlots = 70;  // the destructor slot and 69 callbacks
  void** const own = *reinterpret_cast<void***>(&listener);
  std::array<void*, kBefore + kSlots> table{};
  std::memcpy(table.data(), own - kBefore, sizeof table);
  table[kBefore + 2] = reinterpret_cast<void*>(&Leave<kWords>);
  *reinterpret_cast<void***>(&listener) = table.data() + kBefore;

  ASSERT_EQ(engine->SetEngineEventListener(&listener), 0);
  EXPECT_EQ(leave(42, kWords), 1) << "the engine's stack or registers changed";
  EXPECT_EQ(Received<kWords>::calls, 1);
  EXPECT_EQ(Received<kWords>::self, static_cast<void*>(&listener));
  EXPECT_EQ(Received<kWords>::result, 42);
  for (int i = 0; i < kWords; ++i) {
    EXPECT_EQ(Received<kWords>::words.values[i], 1000u + static_cast<unsigned>(i)) << "word " << i;
  }
  engine->SetEngineEventListener(nullptr);
  *reinterpret_cast<void***>(&listener) = own;
}

}  // namespace
}  // namespace lumo_test
