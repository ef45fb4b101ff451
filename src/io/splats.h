#pragma once

#include "base/progress.h"
#include "core/data/splat_set.h"
#include "io/file_kind.h"

namespace qeb {

// Reads a `PlySplat` or `Spz` capture, turned from Y up to Z up and centred on its bounds. Higher-order colour is
// dropped.
Result<SplatSet> read_splats(const fs::path& path, FileKind kind, Progress& progress);

}  // namespace qeb
