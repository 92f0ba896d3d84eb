// How the manager holds the host's listener: set, replaced, emptied, dropped by
// the host, dropped while an event is delivered, and kept across Uninit.
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/events/RelayFixture.h"
#include "tests/support/AllocationFailure.h"
#include "tests/support/Gate.h"

namespace lumo_test {
namespace {

// Counts the blocks it has allocated and not yet freed. A listener made with
// std::allocate_shared lives with its control block in one such block, which is
// freed only when the last shared and the last weak reference are gone.
template <typename T>
struct CountingAllocator {
  using value_type = T;

  explicit CountingAllocator(int* liveBlocks) : live(liveBlocks) {}
  // std::allocate_shared rebinds the allocator to its own block type through this constructor.
  // Sharing the pointer makes every rebound copy count in the same int.
  template <typename U>
  CountingAllocator(const CountingAllocator<U>& other) noexcept : live(other.live) {}

  T* allocate(std::size_t n) {
    T* block = std::allocator<T>().allocate(n);
    // Counted only after the allocation succeeded, so one that throws leaves the count unchanged.
    ++*live;
    return block;
  }
  void deallocate(T* block, std::size_t n) noexcept {
    --*live;
    std::allocator<T>().deallocate(block, n);
  }
  // Equal allocators must be able to free each other's blocks; here that means they also share a
  // counter.
  template <typename U>
  bool operator==(const CountingAllocator<U>& other) const noexcept {
    return live == other.live;
  }

  // Not owned: the int must outlive every block, including one that only a weak reference still
  // holds.
  int* live;
};

std::shared_ptr<RecordingListener> CountedListener(int* liveBlocks) {
  return std::allocate_shared<RecordingListener>(CountingAllocator<RecordingListener>(liveBlocks));
}

// Reports its own destruction.
class NotifyingListener : public RecordingListener {
 public:
  explicit NotifyingListener(std::function<void()> onDestroyed) : onDestroyed_(std::move(onDestroyed)) {}
  // Runs on whichever thread drops the last reference, which lets a test record where destruction
  // happened.
  ~NotifyingListener() override { onDestroyed_(); }

 private:
  std::function<void()> onDestroyed_;
};

using ListenerLifeTest = RelayTest;

TEST_F(ListenerLifeTest, EventsBeforeAnySetListenerAreDroppedAndNotReplayed) {
  EngineCalls().OnValueEvent(1);
  manager->SetListener(host);
  EngineCalls().OnValueEvent(2);
  EXPECT_EQ(host->TakeCalls(), (std::vector<std::string>{"OnValueEvent(2)"}));
}

TEST_F(ListenerLifeTest, EmptyListenerStopsEventsToThePreviousOne) {
  manager->SetListener(host);
  manager->SetListener(nullptr);
  // The host object is still alive here, so an empty call list shows that the manager let go of
  // it, not that it expired.
  EngineCalls().OnValueEvent(3);
  EngineCalls().OnJoinChannelResult(0, "c", 1);
  EXPECT_TRUE(host->TakeCalls().empty());
}

TEST_F(ListenerLifeTest, ListenerDroppedByTheHostHearsNothingAndItsBlockWaitsForTheNextSetListener) {
  int liveBlocks = 0;
  auto dropped = CountedListener(&liveBlocks);
  manager->SetListener(dropped);
  dropped.reset();
  // The listener is already destroyed, but its storage is part of the control block's allocation,
  // so the count stays at 1 until the weak reference goes too.
  EXPECT_EQ(liveBlocks, 1) << "the manager's weak reference keeps the control block";

  EngineCalls().OnValueEvent(4);
  EngineCalls().OnUserValueEventA("u", 5);

  // Replacing the expired reference drops the last weak count, which takes liveBlocks from 1 to 0.
  manager->SetListener(host);
  EXPECT_EQ(liveBlocks, 0);
  EngineCalls().OnValueEvent(6);
  EXPECT_EQ(host->TakeCalls(), (std::vector<std::string>{"OnValueEvent(6)"}));
}

TEST_F(ListenerLifeTest, DestroyingTheManagerReleasesItsWeakReference) {
  int liveBlocks = 0;
  auto listener = CountedListener(&liveBlocks);
  manager->SetListener(listener);
  listener.reset();
  EXPECT_EQ(liveBlocks, 1);
  // Destroyed inside the test body because freeing the block writes to liveBlocks, a local that is
  // gone by the time the fixture is torn down.
  manager.reset();
  EXPECT_EQ(liveBlocks, 0);
}

TEST_F(ListenerLifeTest, ReplacedListenerHearsNothingAndItsWeakCountIsBackWhereItWas) {
  int liveBlocks = 0;
  auto first = CountedListener(&liveBlocks);
  manager->SetListener(first);
  manager->SetListener(first);  // setting the same one again changes nothing
  manager->SetListener(host);

  EngineCalls().OnTwoValuesEvent(7, 8);
  EXPECT_TRUE(first->TakeCalls().empty());
  EXPECT_EQ(host->TakeCalls(), (std::vector<std::string>{"OnTwoValuesEvent(7, 8)"}));

  // Unlike a listener that is dropped while set, this one has no weak reference left in the
  // manager, so the host's reset frees object and block together.
  first.reset();
  EXPECT_EQ(liveBlocks, 0) << "the replaced listener's control block outlived the host's last reference";
}

// The callback drops the host's last reference while the event runs. Only the reference taken for
// the delivery then keeps the listener alive, so its destructor runs when that one is released, on
// the engine thread.
TEST_F(ListenerLifeTest, ListenerDroppedDuringItsOperationIsDestroyedAfterItOnTheRelayThread) {
  struct Destruction {
    bool done = false;
    std::thread::id thread;
  } destruction;
  // Starts as true so that the test fails if the callback never runs.
  bool destroyedInsideOperation = true;

  auto listener = std::make_shared<NotifyingListener>([&destruction] {
    destruction.done = true;
    destruction.thread = std::this_thread::get_id();
  });
  manager->SetListener(listener);
  // Captures listener by reference: a copy of the shared_ptr inside the callback would keep the
  // listener alive and spoil the test.
  listener->SetDuringCall([&] {
    listener.reset();  // the host's last reference
    destroyedInsideOperation = destruction.done;
  });

  std::thread::id engineThread;
  std::thread engine([&] {
    engineThread = std::this_thread::get_id();
    EngineCalls().OnJoinChannelResult(1, "c", 2);
  });
  // The join orders the engine thread's writes before the checks below, so the plain variables
  // need no lock.
  engine.join();

  EXPECT_FALSE(destroyedInsideOperation);
  ASSERT_TRUE(destruction.done);
  EXPECT_EQ(destruction.thread, engineThread);
}

// Two gates hold event 1 inside the first listener: inside reports that it has arrived, and leave
// lets it finish. Between them the host swaps listeners twice and drops the first.
TEST_F(ListenerLifeTest, SetListenerFromTwoHostThreadsReturnsWhileAReplacedListenersEventRunsAndItFinishesThere) {
  std::thread::id destroyedOn;
  auto first = std::make_shared<NotifyingListener>([&] { destroyedOn = std::this_thread::get_id(); });
  auto second = std::make_shared<RecordingListener>();
  auto third = std::make_shared<RecordingListener>();
  Gate inside;
  Gate leave;
  first->SetDuringCall([&] {
    inside.Open();
    leave.Wait();
  });
  manager->SetListener(first);
  std::thread::id engineThread;
  std::thread engine([&] {
    engineThread = std::this_thread::get_id();
    EngineCalls().OnValueEvent(1);
  });
  // Without this wait the swaps could come before event 1 had reached the first listener.
  inside.Wait();

  // Neither waits for the event still running on the first listener.
  std::thread([&] { manager->SetListener(second); }).join();
  // Joining each thread at once fixes the order, second and then third. If SetListener waited for
  // the running event, the join would hang, because leave is opened only further down.
  std::thread([&] { manager->SetListener(third); }).join();
  const std::weak_ptr<NotifyingListener> watch = first;
  first.reset();
  EXPECT_FALSE(watch.expired()) << "the event under way holds the listener it began on";
  // Event 2 is delivered from another thread while event 1 is still held, and must reach the third
  // listener, the last one set.
  std::thread([&] { EngineCalls().OnValueEvent(2); }).join();

  leave.Open();
  engine.join();
  // The engine thread has ended, so the reference held for event 1 is gone and the listener with
  // it.
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(destroyedOn, engineThread);
  EXPECT_TRUE(second->TakeCalls().empty());
  EXPECT_EQ(third->TakeCalls(), (std::vector<std::string>{"OnValueEvent(2)"}));
}

TEST_F(ListenerLifeTest, SetListenerInsideAnOperationTakesEffectForTheNextEvent) {
  auto next = std::make_shared<RecordingListener>();
  manager->SetListener(host);
  // Replaces the listener from within its own callback, so SetListener must not wait for the
  // running event, which is its own caller.
  host->SetDuringCall([&] { manager->SetListener(next); });

  // Both events come from one thread, so event 10 surely begins after the swap made during event
  // 9.
  std::thread engine([&] {
    EngineCalls().OnValueEvent(9);
    EngineCalls().OnValueEvent(10);
  });
  engine.join();

  EXPECT_EQ(host->TakeCalls(), (std::vector<std::string>{"OnValueEvent(9)"}));
  EXPECT_EQ(next->TakeCalls(), (std::vector<std::string>{"OnValueEvent(10)"}));
}

TEST_F(ListenerLifeTest, SetListenerWhoseAllocationIsRefusedThrowsAndKeepsTheOldListener) {
  // Created before the failing scope, so that the refused allocation is one made by SetListener
  // and not by the test.
  auto refused = std::make_shared<RecordingListener>();
  manager->SetListener(host);
  {
    const FailingAllocation failing(0);
    EXPECT_THROW(manager->SetListener(refused), std::bad_alloc);
  }
  // The failing scope has closed, so recording this event can allocate. Its arrival at host shows
  // that the throw left the old listener in place.
  EngineCalls().OnValueEvent(12);
  EXPECT_EQ(host->TakeCalls(), (std::vector<std::string>{"OnValueEvent(12)"}));
  EXPECT_TRUE(refused->TakeCalls().empty());
}

TEST_F(ListenerLifeTest, EventsStillReachALiveListenerAfterUninit) {
  InitManager();
  manager->SetListener(host);
  manager->Uninit();

  Engine* registered = simengine::LastListener();
  // Stops the test unless the registered pointer is this manager's engine side, since the next
  // line calls through it.
  ASSERT_EQ(registered, EngineSide(*manager));
  registered->OnJoinChannelResult(0, "after", 11);
  EXPECT_EQ(host->TakeCalls(), (std::vector<std::string>{R"(OnJoinChannelResult(0, "after", 11))"}));
}

}  // namespace
}  // namespace lumo_test
