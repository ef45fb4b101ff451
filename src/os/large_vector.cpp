#include "os/large_vector.h"

#include <sys/mman.h>

namespace qeb::os {

void advise_huge_pages(void* block, size_t bytes) {
  constexpr size_t kHugePageBytes = 2 << 20;
  if (bytes < 2 * kHugePageBytes || !std::align(kHugePageBytes, kHugePageBytes, block, bytes)) return;
  ::madvise(block, bytes - bytes % kHugePageBytes, MADV_HUGEPAGE);
}

}  // namespace qeb::os
