/*
 * Maps two adjacent pages and removes all access from the second, so that reading one byte past
 * the end of the first faults at once. base_ is set only when both steps succeeded; otherwise it
 * stays null and the destructor has nothing to release. The address methods compute from base_, so
 * callers check Available() first, and size must not exceed one page. With 4096-byte pages,
 * ReadableTail(24) returns base_ + 4072, whose last byte is at 4095.
 */
#include "tests/events/GuardedPages.h"

#if defined(_WIN32)
#include <windows.h>
#elif defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace lumo_test {

#if defined(_WIN32)

GuardedPages::GuardedPages() {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  pageSize_ = system.dwPageSize;
  void* pages = VirtualAlloc(nullptr, 2 * pageSize_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (pages == nullptr) {
    return;
  }
  DWORD previous = 0;
  // VirtualProtect fails without a place to store the old protection, so previous is passed though
  // its value is not used.
  if (!VirtualProtect(static_cast<char*>(pages) + pageSize_, pageSize_, PAGE_NOACCESS, &previous)) {
    VirtualFree(pages, 0, MEM_RELEASE);
    return;
  }
  base_ = static_cast<char*>(pages);
}

GuardedPages::~GuardedPages() {
  if (base_ != nullptr) {
    VirtualFree(base_, 0, MEM_RELEASE);
  }
}

#elif defined(__linux__)

GuardedPages::GuardedPages() : pageSize_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
  void* pages = mmap(nullptr, 2 * pageSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) {
    return;
  }
  if (mprotect(static_cast<char*>(pages) + pageSize_, pageSize_, PROT_NONE) != 0) {
    munmap(pages, 2 * pageSize_);
    return;
  }
  base_ = static_cast<char*>(pages);
}

GuardedPages::~GuardedPages() {
  if (base_ != nullptr) {
    munmap(base_, 2 * pageSize_);
  }
}

#else

GuardedPages::GuardedPages() = default;
GuardedPages::~GuardedPages() = default;

#endif

void* GuardedPages::ReadableTail(std::size_t size) const { return base_ + pageSize_ - size; }

void* GuardedPages::Inaccessible() const { return base_ + pageSize_; }

}  // namespace lumo_test
