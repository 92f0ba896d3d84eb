#include <atomic>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "tests/support/AllocationFailure.h"
#include "tests/support/LoadedLibrary.h"
#include "tests/support/ManagerFixture.h"

namespace lumo_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::vector<std::string> kDestroyedAfterInit = {"engine1.SetEngineEventListener(0x0)", "video1.Release()",
                                                      "audio1.Release()"};

// How many managers the loaded library allocated since WatchAllocationsOfSize.
// A Windows DLL allocates through its own C++ runtime, which the executable's
// replacement of operator new does not reach; there only the pointers are compared.
void ExpectOneManagerAllocated() {
#if !defined(_WIN32)
  EXPECT_EQ(WatchedAllocations(), 1);
#endif
}

// Each test loads its own copy of the library, so each starts without an instance.
class EntryTest : public ::testing::Test {
 protected:
  EntryTest() {
    simengine::Reset();
    library = std::make_unique<LoadedLibrary>(LUMO_MEDIA_PATH);
  }
  ~EntryTest() override {
    library.reset();
    simengine::Reset();
  }

  RtcManager* Create() const { return library->createInstance()(); }
  void Release(RtcManager* manager) const { library->releaseInstance()(manager); }
  static std::vector<std::string> Calls() { return simengine::TakeTrace(); }

  std::unique_ptr<LoadedLibrary> library;
};

TEST_F(EntryTest, LibraryLoadsAndExportsBothEntryPoints) {
  ASSERT_TRUE(library->loaded());
  EXPECT_NE(library->createInstance(), nullptr);
  EXPECT_NE(library->releaseInstance(), nullptr);
}

TEST_F(EntryTest, RepeatedCallsReturnTheSameManagerCreatedOnce) {
  WatchAllocationsOfSize(sizeof(RtcManager));
  RtcManager* first = Create();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Create(), first);
  EXPECT_EQ(Create(), first);
  ExpectOneManagerAllocated();
  // Creating the manager makes no engine call.
  EXPECT_THAT(Calls(), IsEmpty());
}

TEST_F(EntryTest, ConcurrentFirstCallsAllReceiveTheOneManager) {
  WatchAllocationsOfSize(sizeof(RtcManager));
  constexpr int kThreads = 8;
  std::atomic<int> ready{0};
  std::vector<RtcManager*> results(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      ready.fetch_add(1);
      // Yielding: on one core a thread that only spins holds it for its whole
      // time slice before the next one can arrive.
      while (ready.load() < kThreads) {
        std::this_thread::yield();
      }
      results[i] = Create();
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  ASSERT_NE(results[0], nullptr);
  for (RtcManager* result : results) {
    EXPECT_EQ(result, results[0]);
  }
  ExpectOneManagerAllocated();
}

TEST_F(EntryTest, PointerIsBothTheManagerAndItsHostInterface) {
  RtcManager* manager = Create();
  EXPECT_EQ(static_cast<void*>(static_cast<tessaro::lumo::RtcMediaManager*>(manager)), static_cast<void*>(manager));
}

#if !defined(_WIN32)
// Not on Windows: the executable's operator new does not reach the DLL's
// allocations, and mingw's call_once cannot recover from a throwing callable.
TEST_F(EntryTest, FailedFirstCreationReachesTheCallerAndALaterCallCreates) {
  // The manager object itself, then its reference-count block.
  for (long skip : {0L, 1L}) {
    FailingAllocation failure(skip);
    EXPECT_THROW(Create(), std::bad_alloc) << "allocation " << skip;
  }
  RtcManager* manager = Create();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(Create(), manager);
  EXPECT_THAT(Calls(), IsEmpty());
}
#endif

TEST_F(EntryTest, ReleaseInstanceOfNullDoesNothing) {
  Release(nullptr);
  EXPECT_THAT(Calls(), IsEmpty());
}

TEST_F(EntryTest, ReleaseInstanceClearsTheFlagOnlyAndInitStartsAgain) {
  RtcManager* manager = Create();
  manager->Init("logs", 1);
  manager->SetLocalView(reinterpret_cast<void*>(0x40));
  manager->SetVideoProfile(0);
  Calls();

  Release(manager);
  Release(manager);
  EXPECT_THAT(Calls(), IsEmpty());
  EXPECT_EQ(Create(), manager);

  // Views, profile and engine are as they were.
  manager->StartPreview();
  EXPECT_THAT(Calls(),
              ElementsAre("engine1.SetupLocalView({viewHandle=0x40 displayMode=2 enableFlag=1 zeros=yes}, 1)",
                          "engine1.SetVideoEncoding({width=480 height=360 frameRate=15 bitRate=512 zeros=yes})",
                          "engine1.BeginPreview()"));

  // The next Init runs the whole start-up again.
  manager->Init("logs", 1);
  EXPECT_EQ(simengine::EngineCount(), 2);
}

TEST_F(EntryTest, UnloadingDestroysTheManagerExactlyOnce) {
  RtcManager* manager = Create();
  manager->Init("logs", 1);
  Calls();
  library->Unload();
  EXPECT_FALSE(LoadedLibrary::IsMapped(LUMO_MEDIA_PATH));
  EXPECT_EQ(Calls(), kDestroyedAfterInit);
}

TEST_F(EntryTest, UnloadingWithoutCreateInstanceDestroysNothing) {
  library->Unload();
  EXPECT_FALSE(LoadedLibrary::IsMapped(LUMO_MEDIA_PATH));
  EXPECT_THAT(Calls(), IsEmpty());
}

TEST_F(EntryTest, LoadingAgainGivesAFreshManager) {
  Create()->Init("logs", 1);
  library.reset();
  EXPECT_EQ(Calls().front(), "OrvoEngine::SetLogDirPath(\"logs\")");

  library = std::make_unique<LoadedLibrary>(LUMO_MEDIA_PATH);
  // A fresh manager is not initialised, so its Init starts a second engine.
  Create()->Init("logs", 1);
  EXPECT_EQ(simengine::EngineCount(), 2);
}

}  // namespace
}  // namespace lumo_test
