#pragma once

// The side file that keeps a fitted decomposition beside its cloud, as "<cloud>.qebprim".

#include "base/bytes.h"
#include "base/result.h"
#include "core/primitives/decomposition.h"

namespace qeb {

fs::path prim_cache_path(const fs::path& cloud);

// The previous file stays until the new one is complete.
Status save_prim_cache(const PrimDecomposition& decomposition, const fs::path& cloud);

// None unless the file is sound, no older than the cloud's, and made for these very points and this up axis.
std::optional<PrimDecomposition> load_prim_cache(const fs::path& cloud, Positions points, Vec3 up);

// The file's bytes. They leave out the labels, the cylinder tally, and the points' components, which are rebuilt.
std::vector<uint8_t> write_prim_cache(const PrimDecomposition& decomposition);
std::optional<PrimDecomposition> read_prim_cache(Bytes bytes, Positions points);

}  // namespace qeb
