#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace qeb {
namespace os {

// Asks the system to back a large block with huge pages, which spares most of its page faults.
void advise_huge_pages(void* block, size_t bytes);

template <class T>
struct LargeAllocator {
  using value_type = T;

  LargeAllocator() = default;
  template <class U>
  LargeAllocator(const LargeAllocator<U>&) {}

  T* allocate(size_t count) {
    T* block = std::allocator<T>().allocate(count);
    advise_huge_pages(block, count * sizeof(T));
    return block;
  }
  void deallocate(T* block, size_t count) { std::allocator<T>().deallocate(block, count); }

  template <class U>
  void construct(U* element) {
    ::new (static_cast<void*>(element)) U;
  }

  bool operator==(const LargeAllocator&) const = default;
};

}  // namespace os

// A vector for per-point data. `LargeVector<T>(n)` and `resize(n)` leave plain elements UNINITIALISED, so that the
// parallel loop that fills them is the first to touch their pages.
template <class T>
using LargeVector = std::vector<T, os::LargeAllocator<T>>;

}  // namespace qeb
