#include "tests/support/windows/ThreadStarts.h"

#include <windows.h>
// windows.h first: tlhelp32.h needs its types.
#include <tlhelp32.h>

#include <atomic>
#include <cstdlib>

namespace lumo_test {
namespace {

// The main thread, and every thread between its announcement and its departure.
std::atomic<long> startedThreads{1};

void NTAPI CountStartedThreads(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_THREAD_ATTACH) {
    startedThreads.fetch_add(1);
  } else if (reason == DLL_THREAD_DETACH) {
    startedThreads.fetch_sub(1);
  }
}

// Every thread of this process the system lists, started or not.
long ListedThreads() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) {
    return 0;
  }
  const DWORD process = GetCurrentProcessId();
  long count = 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == process) {
      ++count;
    }
  }
  CloseHandle(snapshot);
  return count;
}

bool UnderWine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }

void WaitAtExitUnderWine() {
  if (UnderWine()) {
    WaitForThreadsToSettle();
  }
}

// The loader calls the callbacks of this section for each thread as it starts
// and as it ends.
[[gnu::used, gnu::section(".CRT$XLF")]] PIMAGE_TLS_CALLBACK countStartedThreads = CountStartedThreads;

// Runs in exit(), on the main thread, before the process ends its other threads.
[[maybe_unused]] const int kRegisteredAtExit = std::atexit(WaitAtExitUnderWine);

}  // namespace

long ThreadsStartingOrEnding() {
  const long unsettled = ListedThreads() - startedThreads.load();
  return unsettled > 0 ? unsettled : 0;
}

void WaitForThreadsToSettle() {
  while (ThreadsStartingOrEnding() > 0) {
    Sleep(1);
  }
}

}  // namespace lumo_test
