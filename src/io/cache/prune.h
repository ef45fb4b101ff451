#pragma once

#include <cstdint>

#include "base/result.h"

namespace qeb {

// The bytes of the index and normals files in the per-user cache directory.
uint64_t lod_cache_size();

struct PrunedBytes {
  uint64_t remaining = 0;
  uint64_t freed = 0;
};

// Deletes indexes of other formats, then the least recently used cache files until at most `limit` bytes remain.
Result<PrunedBytes> prune_lod_cache(uint64_t limit);

}  // namespace qeb
