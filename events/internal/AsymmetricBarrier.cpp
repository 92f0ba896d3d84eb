#include "events/internal/AsymmetricBarrier.h"

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#elif defined(_WIN32)
#include <windows.h>

#include <mutex>
#include <new>
#endif

namespace tessaro::lumo::internal {

#if defined(__linux__)

namespace {

long Membarrier(int command) noexcept { return syscall(__NR_membarrier, command, 0, 0); }

// Registers the process for expedited private barriers and tries one.
bool RegisterExpedited() noexcept {
  return Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0 &&
         Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0;
}

}  // namespace

bool AsymmetricHeavyBarrierWorks() noexcept {
  static const bool works = RegisterExpedited();
  return works;
}

bool AsymmetricHeavyBarrier() noexcept {
  if (!AsymmetricHeavyBarrierWorks()) {
    return false;
  }
  // A child of fork() may have to register again.
  return Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0 || RegisterExpedited();
}

#elif defined(_WIN32)

namespace {

// Wine's ntdll names its version; wine's FlushProcessWriteBuffers does nothing.
bool UnderWine() noexcept {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The heavy barrier where FlushProcessWriteBuffers cannot be trusted: taking
// access away from a locked page the process just wrote makes the kernel shoot
// its mapping down on every processor that runs a thread of the process, an
// interrupt that serialises each of them (under wine, VirtualProtect is mprotect).
class ProtectionBarrier {
 public:
  ProtectionBarrier() noexcept {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    size_ = system.dwPageSize;
    page_ = static_cast<LONG*>(VirtualAlloc(nullptr, size_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    works_ = page_ != nullptr && VirtualLock(page_, size_) && Run();
  }
  ProtectionBarrier(const ProtectionBarrier&) = delete;
  ProtectionBarrier& operator=(const ProtectionBarrier&) = delete;

  bool Works() const noexcept { return works_; }

  // One change of protection at a time: each must take access away.
  bool Run() noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    DWORD previous = 0;
    if (!VirtualProtect(page_, size_, PAGE_READWRITE, &previous)) {
      return false;
    }
    InterlockedIncrement(page_);  // present and written on this processor
    return VirtualProtect(page_, size_, PAGE_NOACCESS, &previous) != 0;
  }

 private:
  std::mutex mutex_;
  LONG* page_ = nullptr;
  SIZE_T size_ = 0;
  bool works_ = false;
};

ProtectionBarrier* TheProtectionBarrier() noexcept {
  static ProtectionBarrier* const barrier = UnderWine() ? new (std::nothrow) ProtectionBarrier : nullptr;
  return barrier;
}

}  // namespace

bool AsymmetricHeavyBarrierWorks() noexcept {
  static const bool works = !UnderWine() || (TheProtectionBarrier() != nullptr && TheProtectionBarrier()->Works());
  return works;
}

bool AsymmetricHeavyBarrier() noexcept {
  if (!AsymmetricHeavyBarrierWorks()) {
    return false;
  }
  if (ProtectionBarrier* const barrier = TheProtectionBarrier()) {
    return barrier->Run();
  }
  FlushProcessWriteBuffers();
  return true;
}

#else

bool AsymmetricHeavyBarrierWorks() noexcept { return false; }

bool AsymmetricHeavyBarrier() noexcept { return false; }

#endif

}  // namespace tessaro::lumo::internal
