#pragma once

// The ".qebnorm" file beside a source's index: magic, source key, count, then one packed normal per point in store
// order.

#include <span>
#include <vector>

#include "base/math.h"
#include "base/result.h"

namespace qeb {

// Beside the index that serves the source now, wherever that lies.
Status write_normals_cache(const fs::path& source, std::span<const Vec3> normals);

// None unless a file holds exactly `expected_count` normals of the source as it is now.
std::optional<std::vector<Vec3>> open_normals_cache(const fs::path& source, uint64_t expected_count);

void remove_normals_cache(const fs::path& source);

}  // namespace qeb
