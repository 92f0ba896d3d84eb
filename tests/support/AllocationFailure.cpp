/*
 * Puts malloc and free behind the global new and delete, so that nearly every C++ allocation of
 * the executable passes through one function. That function first counts requests of the watched
 * size, then asks a countdown whether this request must fail, and only then allocates. The
 * countdown and the watch are process-wide atomics shared by all threads, which the test-facing
 * functions merely set or read.
 */
#include "tests/support/AllocationFailure.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace lumo_test {

namespace {

constexpr long kDisarmed = -1;
std::atomic<long> allocationsBeforeFailure{kDisarmed};
std::atomic<std::size_t> watchedSize{0};
std::atomic<long> watchedCount{0};

bool ShouldFail() {
  long remaining = allocationsBeforeFailure.load(std::memory_order_relaxed);
  while (remaining != kDisarmed) {
    // The last step disarms, so the failure fires once: armed with 2, the value goes 2, 1, 0, -1,
    // and the third allocation throws.
    const long next = remaining == 0 ? kDisarmed : remaining - 1;
    // A failed exchange reloads remaining and tries again, so two threads can't take the same
    // step.
    if (allocationsBeforeFailure.compare_exchange_weak(remaining, next)) {
      return remaining == 0;
    }
  }
  return false;
}

void* Allocate(std::size_t size) {
  // Size 0 means nothing is watched. Counting comes before the failure check, so a request made to
  // throw is counted too.
  if (size != 0 && size == watchedSize.load(std::memory_order_relaxed)) {
    watchedCount.fetch_add(1, std::memory_order_relaxed);
  }
  if (ShouldFail()) {
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would look like exhausted memory here, while new must return
  // a real pointer.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}

}  // namespace

void FailAllocationAfter(long skip) { allocationsBeforeFailure.store(skip); }
void StopFailingAllocations() { allocationsBeforeFailure.store(kDisarmed); }

void WatchAllocationsOfSize(std::size_t size) {
  // Cleared before the new size is set, so a match made right after the switch isn't wiped.
  watchedCount.store(0);
  watchedSize.store(size);
}
long WatchedAllocations() { return watchedCount.load(); }

}  // namespace lumo_test

void* operator new(std::size_t size) { return lumo_test::Allocate(size); }
void* operator new[](std::size_t size) { return lumo_test::Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
// The nothrow forms too (std::stable_sort's buffer takes one), so that every
// allocation and its release pair here, also under valgrind, which would
// otherwise serve these itself and see them freed by the forms above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // This form is noexcept, so an exception leaving it would end the process; an armed failure
  // shows up as null instead.
  try {
    return lumo_test::Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return lumo_test::Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
