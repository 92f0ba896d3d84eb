// The order of the virtual operations is the binary interface that hosts and the
// engine are built against. These tests derive each operation's slot from its
// pointer-to-member (Itanium C++ ABI, used by g++ and mingw: a virtual member's
// pointer holds 1 + its byte offset in the vtable) and compare it with the fixed
// order. A virtual destructor takes two slots there (complete and deleting).
//
// The engine classes' fixed orders are abi/engine_vtables.txt, committed apart
// from our headers (which the stand-in engine is compiled from too): each engine
// table's names, in slot order, must be that file's list for the class. The g++
// spelling's ...Into slots and destructor placeholder go by the engine's names.
//
// Taking &Class::Operation without a cast compiles only when the name is not
// overloaded, so these tables also show that no interface overloads an operation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "EngineVtables.h"
#include "engine/OrvoEngine.h"
#include "engine/OrvoEngineEventListener.h"
#include "events/RtcMediaEventListener.h"
#include "manager/RtcManager.h"
#include "manager/RtcMediaManager.h"

namespace lumo_test {
namespace {

// One row of an order table: the name the operation is listed under and the vtable index it was
// found at. The name labels failures and is also what gets compared with the committed list.
struct Slot {
  const char* name;
  // Counted in pointer-sized entries from 0, or -1 when the member is not virtual.
  std::ptrdiff_t slot;
};

// Member is deduced, so operations of differing signatures and classes can all go into one plain
// list of Slot.
template <typename Member>
Slot SlotOf(const char* name, Member member) {
  // The two words of an Itanium pointer-to-member: the function address or encoded vtable offset,
  // then the adjustment to `this`. Only the first is needed for the slot.
  struct Representation {
    std::uintptr_t pointer;
    std::ptrdiff_t adjustment;
  };
  // Stops the build where a pointer-to-member has another size, as for simple classes in the
  // Microsoft ABI, instead of letting the copy below read a layout that is not there.
  static_assert(sizeof(Member) == sizeof(Representation));
  Representation representation;
  // A pointer-to-member cannot be cast to an integer, so its bytes are copied out.
  std::memcpy(&representation, &member, sizeof representation);
  // Byte offsets in the vtable are multiples of the pointer size, so 1 + offset is odd, while the
  // address of an ordinary function is taken to be even. The -1 can match no expected slot,
  // because the tables start at 0 or later, so a member that stops being virtual fails under its
  // own name.
  if ((representation.pointer & 1u) == 0) {
    return {name, -1};  // not virtual
  }
  // With 8-byte pointers, a stored value of 17 gives (17 - 1) / 8 = 2, the first slot after a
  // virtual destructor. Dividing by sizeof(void*) keeps this right for 32-bit builds too, where
  // the same slot is stored as 9.
  return {name, static_cast<std::ptrdiff_t>((representation.pointer - 1) / sizeof(void*))};
}

// The name and the pointer come from the same token, so a row cannot report one operation while
// measuring another.
#define LUMO_SLOT(Class, Operation) SlotOf(#Operation, &Class::Operation)
// A slot that the g++ spelling holds with another member than the engine's name:
// the ...Into slot of a by-value result, the listener base's destructor placeholder.
#define LUMO_SLOT_AS(Class, Member, engineName) SlotOf(engineName, &Class::Member)

// Each operation must sit in the slot after the one before it, starting at `first`.
void ExpectConsecutive(const std::vector<Slot>& slots, std::ptrdiff_t first) {
  // With first = 2, the row at index 3 must sit in slot 5. An empty list passes without any check,
  // which is one reason callers also check the size or the names.
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // A non-fatal expectation lets the loop go on, so one operation inserted in a header shows as
    // a run of shifted names starting at the insertion. The cast keeps the arithmetic signed, as
    // the slots are.
    EXPECT_EQ(slots[i].slot, first + static_cast<std::ptrdiff_t>(i)) << slots[i].name;
  }
}

// Where the first operation sits in the host-side interfaces. The engine classes do not use it;
// their tables start at 0.
constexpr std::ptrdiff_t kAfterDestructor = 2;

using ClassOrders = std::map<std::string, std::vector<std::string>>;

// The committed orders: "[Class]" opens a class, each further line names a slot;
// blank lines and '#' comments are skipped.
ClassOrders ParseOrders(const std::string& text) {
  ClassOrders orders;
  // Points to the list of the class being read and stays null until the first header. Elements of
  // a std::map do not move when others are added, so the pointer remains good.
  std::vector<std::string>* current = nullptr;
  std::istringstream lines(text);
  // Lines are used whole, without trimming, so a space at the end of a line would count as part of
  // the name and fail the comparison.
  for (std::string line; std::getline(lines, line);) {
    // The empty test has to come first, because front() needs at least one character.
    if (line.empty() || line.front() == '#') {
      continue;
    }
    // One character cannot be both brackets, so a line that gets through has at least two and
    // size() - 2 cannot wrap around. "[DeviceList]" has 12 characters, and substr(1, 10) yields
    // "DeviceList".
    if (line.front() == '[' && line.back() == ']') {
      // The entry is made even if no slot follows, so a header alone still counts as a committed
      // class. A header that occurs twice goes on filling the same list.
      current = &orders[line.substr(1, line.size() - 2)];
    } else if (current == nullptr) {
      // Non-fatal, so parsing continues and each such line is reported.
      ADD_FAILURE() << "slot outside any class: " << line;
    } else {
      current->push_back(line);
    }
  }
  return orders;
}

// Parsed at the first call, which happens inside a running test, so that a failure raised by
// ParseOrders is charged to that test rather than raised before the tests start. Later calls
// return the same map, which lets callers compare iterators taken from separate calls.
const ClassOrders& CommittedOrders() {
  static const ClassOrders orders = ParseOrders(kEngineVtables);
  return orders;
}

// Turns the C strings into std::string, so that the comparison with the committed list is by text
// and not by address.
std::vector<std::string> NamesOf(const std::vector<Slot>& slots) {
  std::vector<std::string> names;
  for (const Slot& slot : slots) {
    names.emplace_back(slot.name);
  }
  return names;
}

// An engine class's slots start at 0 and name, in order, the committed list.
void ExpectCommittedOrder(const std::string& className, const std::vector<Slot>& slots) {
  // The two checks work together. This one proves that the table follows the header, and the name
  // comparison below proves that the table follows the committed file. Swapping two operations in
  // both the header and the table would pass here and fail there.
  ExpectConsecutive(slots, 0);
  const auto committed = CommittedOrders().find(className);
  // Fatal, since the next line reads through the iterator. It ends only this helper; the calling
  // test carries on.
  ASSERT_NE(committed, CommittedOrders().end()) << className << " is not in abi/engine_vtables.txt";
  // Comparing whole vectors also catches a table that is shorter or longer than the committed
  // list.
  EXPECT_EQ(NamesOf(slots), committed->second) << className;
}

// Hosts call through these slots, so the rows are a contract: reordering, inserting or removing
// one changes which function an already built host reaches.
TEST(VtableOrderTest, HostInterfaceHasItsDestructorThenThirtyTwoOperations) {
  using tessaro::lumo::RtcMediaManager;
  // Rows must stand in declaration order, since the position gives the expected slot:
  // SetVideoProfile is 2 and ForwardEngineCommandF is 33.
  const std::vector<Slot> slots = {
      LUMO_SLOT(RtcMediaManager, SetVideoProfile),
      LUMO_SLOT(RtcMediaManager, StartPreview),
      LUMO_SLOT(RtcMediaManager, StopPreview),
      LUMO_SLOT(RtcMediaManager, JoinChannel),
      LUMO_SLOT(RtcMediaManager, LeaveChannel),
      LUMO_SLOT(RtcMediaManager, ShowRemoteVideo),
      LUMO_SLOT(RtcMediaManager, HideRemoteVideo),
      LUMO_SLOT(RtcMediaManager, ShowRemoteScreen),
      LUMO_SLOT(RtcMediaManager, HideRemoteScreen),
      LUMO_SLOT(RtcMediaManager, SetListener),
      LUMO_SLOT(RtcMediaManager, GetRecordingDevices),
      LUMO_SLOT(RtcMediaManager, GetCurrentRecordingDevice),
      LUMO_SLOT(RtcMediaManager, SetCurrentRecordingDevice),
      LUMO_SLOT(RtcMediaManager, SetRecordingLevel),
      LUMO_SLOT(RtcMediaManager, GetRecordingLevel),
      LUMO_SLOT(RtcMediaManager, GetPlayoutDevices),
      LUMO_SLOT(RtcMediaManager, GetCurrentPlayoutDevice),
      LUMO_SLOT(RtcMediaManager, SetCurrentPlayoutDevice),
      LUMO_SLOT(RtcMediaManager, SetPlayoutLevel),
      LUMO_SLOT(RtcMediaManager, GetPlayoutLevel),
      LUMO_SLOT(RtcMediaManager, GetCameraDevices),
      LUMO_SLOT(RtcMediaManager, GetCurrentCamera),
      LUMO_SLOT(RtcMediaManager, SetCurrentCamera),
      LUMO_SLOT(RtcMediaManager, ForwardEngineCommandA),
      LUMO_SLOT(RtcMediaManager, ForwardEngineCommandB),
      LUMO_SLOT(RtcMediaManager, ForwardEngineCommandC),
      LUMO_SLOT(RtcMediaManager, GetScreenShareSources),
      LUMO_SLOT(RtcMediaManager, ShareScreenSourceA),
      LUMO_SLOT(RtcMediaManager, ShareScreenSourceB),
      LUMO_SLOT(RtcMediaManager, ForwardEngineCommandD),
      LUMO_SLOT(RtcMediaManager, ForwardEngineCommandE),
      LUMO_SLOT(RtcMediaManager, ForwardEngineCommandF),
  };
  // A row missing from the middle would shift the numbers and be noticed, but a row missing from
  // the end would not, so the count is checked as well.
  ASSERT_EQ(slots.size(), 32u);
  ExpectConsecutive(slots, kAfterDestructor);
}

// A derived class's new virtual functions are placed after those of its primary base, so these
// slots depend on the length of the host interface. If that grows, the 32 here must grow with it.
TEST(VtableOrderTest, ManagerAddsItsFiveOperationsAfterTheInterface) {
  using tessaro::lumo::RtcManager;
  const std::vector<Slot> slots = {
      LUMO_SLOT(RtcManager, Init),          LUMO_SLOT(RtcManager, Uninit),        LUMO_SLOT(RtcManager, SetLocalView),
      LUMO_SLOT(RtcManager, SetRemoteView), LUMO_SLOT(RtcManager, SetScreenView),
  };
  // 2 + 32 = 34, so Init is expected in slot 34 and SetScreenView in slot 38.
  ExpectConsecutive(slots, kAfterDestructor + 32);
  // The manager's own operations reached through its host interface keep their slots.
  EXPECT_EQ(LUMO_SLOT(RtcManager, SetVideoProfile).slot, kAfterDestructor);
  // 2 + 31 = 33, the last slot of the interface. An override takes over its base's slot, whereas a
  // function whose signature differed from the base's would be a new virtual function from slot 34
  // on. Checking the first and the last operation pins both ends of the range.
  EXPECT_EQ(LUMO_SLOT(RtcManager, ForwardEngineCommandF).slot, kAfterDestructor + 31);
}

TEST(VtableOrderTest, HostListenerHasItsFirstEntryThenTwentySevenEvents) {
  using tessaro::lumo::RtcMediaEventListener;
  // This order is the host's own and differs from the engine listener's: OnTextTwoValuesEventA is
  // in slot 3 here and in slot 10 there. The tables share many names but cannot be merged or
  // sorted alike.
  const std::vector<Slot> slots = {
      LUMO_SLOT(RtcMediaEventListener, OnJoinChannelResult),
      LUMO_SLOT(RtcMediaEventListener, OnTextTwoValuesEventA),
      LUMO_SLOT(RtcMediaEventListener, OnEntryListEvent),
      LUMO_SLOT(RtcMediaEventListener, OnTextTwoValuesEventB),
      LUMO_SLOT(RtcMediaEventListener, OnValueTextEventA),
      LUMO_SLOT(RtcMediaEventListener, OnValueTextEventB),
      LUMO_SLOT(RtcMediaEventListener, OnSignalEventA),
      LUMO_SLOT(RtcMediaEventListener, OnSignalEventB),
      LUMO_SLOT(RtcMediaEventListener, OnTextFourValuesEvent),
      LUMO_SLOT(RtcMediaEventListener, OnThreeValuesEvent),
      LUMO_SLOT(RtcMediaEventListener, OnSignalEventC),
      LUMO_SLOT(RtcMediaEventListener, OnSignalEventD),
      LUMO_SLOT(RtcMediaEventListener, OnSignalEventE),
      LUMO_SLOT(RtcMediaEventListener, OnTwoValuesEvent),
      LUMO_SLOT(RtcMediaEventListener, OnTextTwoValuesEventC),
      LUMO_SLOT(RtcMediaEventListener, OnTextValueEventA),
      LUMO_SLOT(RtcMediaEventListener, OnTextValueEventB),
      LUMO_SLOT(RtcMediaEventListener, OnValueEvent),
      LUMO_SLOT(RtcMediaEventListener, OnRecordEventA),
      LUMO_SLOT(RtcMediaEventListener, OnRecordEventB),
      LUMO_SLOT(RtcMediaEventListener, OnRecordEventC),
      LUMO_SLOT(RtcMediaEventListener, OnTextRecordEventA),
      LUMO_SLOT(RtcMediaEventListener, OnTextRecordEventB),
      LUMO_SLOT(RtcMediaEventListener, OnUserValueEventA),
      LUMO_SLOT(RtcMediaEventListener, OnUserValueEventB),
      LUMO_SLOT(RtcMediaEventListener, OnTextEvent),
      LUMO_SLOT(RtcMediaEventListener, OnScreenSharePublishStateChanged),
  };
  // Guards the end of the table, where a dropped row would leave the remaining numbers intact. The
  // events then fill slots 2 to 28.
  ASSERT_EQ(slots.size(), 27u);
  ExpectConsecutive(slots, kAfterDestructor);
}

// The engine's listener base has one destructor slot, as in the Microsoft ABI
// the engine is built with (engine/OrvoEngineEventListener.h).
std::vector<Slot> EngineListenerSlots() {
  using OrvoRTCSdk::OrvoEngineEventListener;
  // The placeholder fills slot 0 under the destructor's name, so OnJoinChannelResult is slot 1 and
  // OnRemoteVideoChanged is slot 69. Without that row every later callback would be expected one
  // slot too early.
  return {
      LUMO_SLOT_AS(OrvoEngineEventListener, DeletingDestructorSlot, "~OrvoEngineEventListener"),
      LUMO_SLOT(OrvoEngineEventListener, OnJoinChannelResult),
      LUMO_SLOT(OrvoEngineEventListener, OnLeaveChannelResult),
      LUMO_SLOT(OrvoEngineEventListener, OnIgnoredEventA),
      LUMO_SLOT(OrvoEngineEventListener, OnTextValueEventB),
      LUMO_SLOT(OrvoEngineEventListener, OnAudioPublishStateChanged),
      LUMO_SLOT(OrvoEngineEventListener, OnVideoPublishStateChanged),
      LUMO_SLOT(OrvoEngineEventListener, OnDualStreamPublishStateChanged),
      LUMO_SLOT(OrvoEngineEventListener, OnScreenSharePublishStateChanged),
      LUMO_SLOT(OrvoEngineEventListener, OnScreenSharePublishStateChangedWithInfo),
      LUMO_SLOT(OrvoEngineEventListener, OnTextTwoValuesEventA),
      LUMO_SLOT(OrvoEngineEventListener, OnAudioSubscribeStateChanged),
      LUMO_SLOT(OrvoEngineEventListener, OnVideoSubscribeStateChanged),
      LUMO_SLOT(OrvoEngineEventListener, OnScreenShareSubscribeStateChanged),
      LUMO_SLOT(OrvoEngineEventListener, OnSubscribeStreamTypeChanged),
      LUMO_SLOT(OrvoEngineEventListener, OnTextTwoValuesEventB),
      LUMO_SLOT(OrvoEngineEventListener, OnValueEvent),
      LUMO_SLOT(OrvoEngineEventListener, OnValueTextEventA),
      LUMO_SLOT(OrvoEngineEventListener, OnValueTextEventB),
      LUMO_SLOT(OrvoEngineEventListener, OnSignalEventA),
      LUMO_SLOT(OrvoEngineEventListener, OnSignalEventB),
      LUMO_SLOT(OrvoEngineEventListener, OnTextFourValuesEvent),
      LUMO_SLOT(OrvoEngineEventListener, OnThreeValuesEvent),
      LUMO_SLOT(OrvoEngineEventListener, OnFirstAudioPacketSend),
      LUMO_SLOT(OrvoEngineEventListener, OnFirstAudioPacketReceived),
      LUMO_SLOT(OrvoEngineEventListener, OnFirstRemoteAudioDecoded),
      LUMO_SLOT(OrvoEngineEventListener, OnFirstVideoPacketSend),
      LUMO_SLOT(OrvoEngineEventListener, OnFirstVideoPacketReceived),
      LUMO_SLOT(OrvoEngineEventListener, OnFirstVideoFrameReceived),
      LUMO_SLOT(OrvoEngineEventListener, OnSignalEventC),
      LUMO_SLOT(OrvoEngineEventListener, OnSignalEventD),
      LUMO_SLOT(OrvoEngineEventListener, OnSignalEventE),
      LUMO_SLOT(OrvoEngineEventListener, OnTwoValuesEvent),
      LUMO_SLOT(OrvoEngineEventListener, OnUserValueEventA),
      LUMO_SLOT(OrvoEngineEventListener, OnUserValueEventB),
      LUMO_SLOT(OrvoEngineEventListener, OnUserVideoEnabled),
      LUMO_SLOT(OrvoEngineEventListener, OnUserAudioInterruptedBegin),
      LUMO_SLOT(OrvoEngineEventListener, OnUserAudioInterruptedEnded),
      LUMO_SLOT(OrvoEngineEventListener, OnRemoteAudioAccompanyStarted),
      LUMO_SLOT(OrvoEngineEventListener, OnRemoteAudioAccompanyFinished),
      LUMO_SLOT(OrvoEngineEventListener, OnUserWillResignActive),
      LUMO_SLOT(OrvoEngineEventListener, OnUserWillBecomeActive),
      LUMO_SLOT(OrvoEngineEventListener, OnUpdateRoleNotify),
      LUMO_SLOT(OrvoEngineEventListener, OnEntryListEvent),
      LUMO_SLOT(OrvoEngineEventListener, OnTextEvent),
      LUMO_SLOT(OrvoEngineEventListener, OnAudioPlayingStateChanged),
      LUMO_SLOT(OrvoEngineEventListener, OnAudioEffectFinished),
      LUMO_SLOT(OrvoEngineEventListener, OnLastmileDetectResultWithQuality),
      LUMO_SLOT(OrvoEngineEventListener, OnAudioDeviceRecordLevel),
      LUMO_SLOT(OrvoEngineEventListener, OnAudioDevicePlayoutLevel),
      LUMO_SLOT(OrvoEngineEventListener, OnAudioDevicePlayoutEnd),
      LUMO_SLOT(OrvoEngineEventListener, OnMediaRecordEvent),
      LUMO_SLOT(OrvoEngineEventListener, OnRecordEventA),
      LUMO_SLOT(OrvoEngineEventListener, OnRecordEventB),
      LUMO_SLOT(OrvoEngineEventListener, OnTextRecordEventA),
      LUMO_SLOT(OrvoEngineEventListener, OnRecordEventC),
      LUMO_SLOT(OrvoEngineEventListener, OnTextRecordEventB),
      LUMO_SLOT(OrvoEngineEventListener, OnStartLiveStreamingResult),
      LUMO_SLOT(OrvoEngineEventListener, OnMediaExtensionMsgReceived),
      LUMO_SLOT(OrvoEngineEventListener, OnIgnoredEventB),
      LUMO_SLOT(OrvoEngineEventListener, OnVideoDeviceStateChanged),
      LUMO_SLOT(OrvoEngineEventListener, OnDownlinkMessageNotify),
      LUMO_SLOT(OrvoEngineEventListener, OnUplinkMessageResponse),
      LUMO_SLOT(OrvoEngineEventListener, OnResolutionChange),
      LUMO_SLOT(OrvoEngineEventListener, OnSnapshotComplete),
      LUMO_SLOT(OrvoEngineEventListener, OnTextTwoValuesEventC),
      LUMO_SLOT(OrvoEngineEventListener, OnTextValueEventA),
      LUMO_SLOT(OrvoEngineEventListener, OnChannelRelayStateChanged),
      LUMO_SLOT(OrvoEngineEventListener, OnChannelRelayEvent),
      LUMO_SLOT(OrvoEngineEventListener, OnRemoteVideoChanged),
  };
}

TEST(VtableOrderTest, EngineListenerHasItsDestructorSlotThenSixtyNineCallbacks) {
  const std::vector<Slot> slots = EngineListenerSlots();
  // One destructor slot plus 69 callbacks.
  ASSERT_EQ(slots.size(), 70u);
  ExpectConsecutive(slots, 0);
  // The name is the lookup key and must equal the bracketed header in the committed file.
  ExpectCommittedOrder("OrvoEngineEventListener", slots);
}

// The lettered names do not run alphabetically: EngineCommandC is slot 10, EngineCommandB slot 11
// and EngineCommandA slot 15. The rows follow the vtable, so they must not be tidied into letter
// order.
std::vector<Slot> EngineSlots() {
  using OrvoRTCSdk::OrvoEngine;
  return {
      LUMO_SLOT(OrvoEngine, QueryDeviceManager),
      LUMO_SLOT(OrvoEngine, SetEngineEventListener),
      LUMO_SLOT(OrvoEngine, SetStartupOptionA),
      LUMO_SLOT(OrvoEngine, SetStartupOptionB),
      LUMO_SLOT(OrvoEngine, SetVideoEncoding),
      LUMO_SLOT(OrvoEngine, EnterChannel),
      LUMO_SLOT(OrvoEngine, ExitChannel),
      LUMO_SLOT(OrvoEngine, SetupLocalView),
      LUMO_SLOT(OrvoEngine, BeginPreview),
      LUMO_SLOT(OrvoEngine, EndPreview),
      LUMO_SLOT(OrvoEngine, EngineCommandC),
      LUMO_SLOT(OrvoEngine, EngineCommandB),
      LUMO_SLOT(OrvoEngine, SetJoinOptionC),
      LUMO_SLOT(OrvoEngine, SetJoinOptionB),
      LUMO_SLOT(OrvoEngine, SetJoinOptionA),
      LUMO_SLOT(OrvoEngine, EngineCommandA),
      LUMO_SLOT(OrvoEngine, SetupRemoteView),
      LUMO_SLOT(OrvoEngine, SetStartupOptionC),
      LUMO_SLOT(OrvoEngine, SubscribeRemoteVideo),
      LUMO_SLOT(OrvoEngine, ShareSourceWithRegionA),
      LUMO_SLOT(OrvoEngine, ShareSourceWithRegionB),
      LUMO_SLOT(OrvoEngine, EngineCommandD),
      LUMO_SLOT(OrvoEngine, GetScreenShareSourceList),
      LUMO_SLOT(OrvoEngine, EngineCommandE),
      LUMO_SLOT(OrvoEngine, EngineCommandF),
  };
}

// The two ...Into members occupy slots 1 and 4 and are listed under the engine's names, since the
// committed list knows only those.
std::vector<Slot> AudioDeviceManagerSlots() {
  using OrvoRTCSdk::IOrvoEngineAudioDeviceManager;
  return {
      LUMO_SLOT(IOrvoEngineAudioDeviceManager, GetRecordingDeviceList),
      LUMO_SLOT_AS(IOrvoEngineAudioDeviceManager, GetActiveRecordingDeviceInto, "GetActiveRecordingDevice"),
      LUMO_SLOT(IOrvoEngineAudioDeviceManager, SetActiveRecordingDevice),
      LUMO_SLOT(IOrvoEngineAudioDeviceManager, GetPlayoutDeviceList),
      LUMO_SLOT_AS(IOrvoEngineAudioDeviceManager, GetActivePlayoutDeviceInto, "GetActivePlayoutDevice"),
      LUMO_SLOT(IOrvoEngineAudioDeviceManager, SetActivePlayoutDevice),
      LUMO_SLOT(IOrvoEngineAudioDeviceManager, SetRecordingDeviceLevel),
      LUMO_SLOT(IOrvoEngineAudioDeviceManager, GetRecordingDeviceLevel),
      LUMO_SLOT(IOrvoEngineAudioDeviceManager, SetPlayoutDeviceLevel),
      LUMO_SLOT(IOrvoEngineAudioDeviceManager, GetPlayoutDeviceLevel),
      LUMO_SLOT(IOrvoEngineAudioDeviceManager, Release),
  };
}

// Four slots, with the by-value getter in slot 1 and Release last, in slot 3.
std::vector<Slot> VideoDeviceManagerSlots() {
  using OrvoRTCSdk::IOrvoEngineVideoDeviceManager;
  return {
      LUMO_SLOT(IOrvoEngineVideoDeviceManager, GetCameraDeviceList),
      LUMO_SLOT_AS(IOrvoEngineVideoDeviceManager, GetActiveCameraInto, "GetActiveCamera"),
      LUMO_SLOT(IOrvoEngineVideoDeviceManager, SetActiveCamera),
      LUMO_SLOT(IOrvoEngineVideoDeviceManager, Release),
  };
}

// GetItemInto is measured but reported as GetItem, so the names can equal the committed ones.
std::vector<Slot> DeviceListSlots() {
  using OrvoRTCSdk::DeviceList;
  return {
      LUMO_SLOT(DeviceList, GetCount),
      LUMO_SLOT_AS(DeviceList, GetItemInto, "GetItem"),
      LUMO_SLOT(DeviceList, Release),
  };
}

// Has the same names in the same order as DeviceList, yet needs its own table because it is a
// separate class with its own vtable, which could change independently.
std::vector<Slot> ScreenSourceListSlots() {
  using OrvoRTCSdk::ScreenSourceList;
  return {
      LUMO_SLOT(ScreenSourceList, GetCount),
      LUMO_SLOT_AS(ScreenSourceList, GetItemInto, "GetItem"),
      LUMO_SLOT(ScreenSourceList, Release),
  };
}

// The engine's classes other than the listener base; none has a virtual destructor.
struct EngineClass {
  // Serves as the key into the committed orders and as the test's name suffix, so it must match
  // the file's header exactly and contain only letters, digits and underscores.
  const char* name;
  // A function rather than a finished list, so a table is built only when its test runs and
  // copying a parameter stays cheap.
  std::vector<Slot> (*slots)();
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EngineClass. Without it, a parameter would be printed as raw bytes, pointers included.
void PrintTo(const EngineClass& engineClass, std::ostream* out) { *out << engineClass.name; }

// Adding a row here is enough to give a class its order test and to count it in
// EveryCommittedClassHasATable. The sequence of the rows does not matter.
const EngineClass kEngineClasses[] = {
    {"OrvoEngine", EngineSlots},
    {"IOrvoEngineAudioDeviceManager", AudioDeviceManagerSlots},
    {"IOrvoEngineVideoDeviceManager", VideoDeviceManagerSlots},
    {"DeviceList", DeviceListSlots},
    {"ScreenSourceList", ScreenSourceListSlots},
};

class EngineVtableOrderTest : public ::testing::TestWithParam<EngineClass> {};

// Runs once per row of kEngineClasses, so a failure in one class does not keep the others from
// being checked.
TEST_P(EngineVtableOrderTest, SlotsFollowTheCommittedOrder) {
  ExpectCommittedOrder(GetParam().name, GetParam().slots());
}

INSTANTIATE_TEST_SUITE_P(EngineClasses, EngineVtableOrderTest, ::testing::ValuesIn(kEngineClasses),
                         [](const ::testing::TestParamInfo<EngineClass>& test) {
                           // Names each case after its class instead of its index, so a case keeps
                           // its name when rows are added or moved.
                           return std::string(test.param.name);
                         });

// Every class of the committed file is checked here: a class added there without
// a table is caught.
TEST(VtableOrderTest, EveryCommittedClassHasATable) {
  // The listener base has a test of its own and is not in kEngineClasses, so it is added by hand.
  std::vector<std::string> checked = {"OrvoEngineEventListener"};
  for (const EngineClass& engineClass : kEngineClasses) {
    checked.emplace_back(engineClass.name);
  }
  std::vector<std::string> committed;
  // Only the keys matter here. A std::map yields them in ascending order, so just the other list
  // needs sorting.
  for (const auto& [name, order] : CommittedOrders()) {
    committed.push_back(name);
  }
  std::sort(checked.begin(), checked.end());
  // Equality works in both directions: it also fails for a table whose class is not committed and
  // for a class entered twice in kEngineClasses.
  EXPECT_EQ(checked, committed);
}

}  // namespace
}  // namespace lumo_test
