/*
 * Feeds one per-thread count from the replaced forms of operator new, so a caller can read it
 * before and after some work and take the difference. Frees leave it unchanged, so a block
 * allocated and released again still counts.
 */
#include "bench/AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace lumo_bench {
namespace {

// Constant-initialised, so reading it from operator new needs no guard.
thread_local std::uint64_t allocationsOnThisThread = 0;

void* Allocate(std::size_t size) noexcept {
  ++allocationsOnThisThread;
  // A zero-byte request asks for one byte, because malloc(0) may return null, which the plain form
  // would turn into std::bad_alloc.
  return std::malloc(size != 0 ? size : 1);
}

}  // namespace

std::uint64_t AllocationsOnThisThread() noexcept { return allocationsOnThisThread; }

}  // namespace lumo_bench

void* operator new(std::size_t size) {
  if (void* block = lumo_bench::Allocate(size)) {
    return block;
  }
  throw std::bad_alloc();
}

// Counted once, inside the plain form it forwards to.
void* operator new[](std::size_t size) { return operator new(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return lumo_bench::Allocate(size); }

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return lumo_bench::Allocate(size); }

// Blocks come from malloc, so each form of delete hands them to free.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
