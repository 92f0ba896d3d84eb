// A replacement of the global operator new for the test executables that link
// this unit: a test can make a chosen allocation throw std::bad_alloc and count
// allocations of a given size.
#pragma once

#include <cstddef>

namespace lumo_test {

// Makes the allocation `skip` allocations from now on throw (0: the next one),
// once, on whichever thread makes it.
void FailAllocationAfter(long skip);
// Disarms a pending failure.
void StopFailingAllocations();

// Starts counting allocations of exactly `size` bytes from zero.
void WatchAllocationsOfSize(std::size_t size);
long WatchedAllocations();

// Arms a failure for the lifetime of the object.
class FailingAllocation {
 public:
  explicit FailingAllocation(long skip) { FailAllocationAfter(skip); }
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;
  ~FailingAllocation() { StopFailingAllocations(); }
};

}  // namespace lumo_test
