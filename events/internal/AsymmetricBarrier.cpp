#include "events/internal/AsymmetricBarrier.h"

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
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

#else

bool AsymmetricHeavyBarrierWorks() noexcept { return false; }

bool AsymmetricHeavyBarrier() noexcept { return false; }

#endif

}  // namespace tessaro::lumo::internal
