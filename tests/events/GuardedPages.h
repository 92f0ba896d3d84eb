// Two adjacent pages of memory, the first readable and writable, the second not
// accessible at all: data placed at the end of the first page shows that nothing
// behind it is read, and a pointer into the second shows that nothing is read.
// Available on Linux and Windows; elsewhere Available() is false and tests skip.
#pragma once

#include <cstddef>
#include <new>

namespace lumo_test {

class GuardedPages {
 public:
  GuardedPages();
  GuardedPages(const GuardedPages&) = delete;
  GuardedPages& operator=(const GuardedPages&) = delete;
  ~GuardedPages();

  bool Available() const { return base_ != nullptr; }

  // `size` writable bytes that end where the inaccessible page begins.
  void* ReadableTail(std::size_t size) const;
  // The start of the inaccessible page: any read of it faults.
  void* Inaccessible() const;

  // An object of type T, constructed from `args`, that ends at the inaccessible page.
  template <typename T, typename... Args>
  T* PlaceAtEnd(Args&&... args) const {
    return new (ReadableTail(sizeof(T))) T{static_cast<Args&&>(args)...};
  }

 private:
  char* base_ = nullptr;
  std::size_t pageSize_ = 0;
};

}  // namespace lumo_test
