#include <gtest/gtest.h>
#include <windows.h>

#include "tests/support/windows/ThreadStarts.h"

namespace lumo_test {
namespace {

// A thread that says it runs, then waits to be let go.
struct Gates {
  HANDLE running = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE letGo = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ~Gates() {
    CloseHandle(running);
    CloseHandle(letGo);
  }
};

DWORD WINAPI SayRunningThenWait(LPVOID parameter) {
  auto* gates = static_cast<Gates*>(parameter);
  SetEvent(gates->running);
  WaitForSingleObject(gates->letGo, INFINITE);
  return 0;
}

TEST(ThreadStartsTest, ThreadCountsAsStartingUntilItRunsAndAsEndingUntilItIsGone) {
  WaitForThreadsToSettle();
  ASSERT_EQ(ThreadsStartingOrEnding(), 0);

  Gates gates;
  HANDLE thread = CreateThread(nullptr, 0, SayRunningThenWait, &gates, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(ThreadsStartingOrEnding(), 1);  // created suspended: it cannot have started

  ResumeThread(thread);
  WaitForSingleObject(gates.running, INFINITE);
  EXPECT_EQ(ThreadsStartingOrEnding(), 0);  // it runs its own code, and waits there

  SetEvent(gates.letGo);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_EQ(ThreadsStartingOrEnding(), 0);  // ended and gone
}

TEST(ThreadStartsTest, WaitReturnsOnceEveryThreadStartedRuns) {
  Gates gates;
  constexpr int kThreads = 24;  // more than the machine's cores
  HANDLE threads[kThreads];
  for (HANDLE& thread : threads) {
    thread = CreateThread(nullptr, 0, SayRunningThenWait, &gates, 0, nullptr);
    ASSERT_NE(thread, nullptr);
  }
  WaitForThreadsToSettle();
  EXPECT_EQ(ThreadsStartingOrEnding(), 0);

  SetEvent(gates.letGo);
  WaitForMultipleObjects(kThreads, threads, TRUE, INFINITE);
  for (HANDLE thread : threads) {
    CloseHandle(thread);
  }
}

}  // namespace
}  // namespace lumo_test
