#pragma once

#include "base/progress.h"
#include "core/data/point_cloud.h"

namespace qeb {

// An NPY array of floats with one row per point: x, y, z, then a colour if there are six columns or more, then
// attributes. The origin is the first point.
Result<PointCloud> read_npy(const fs::path& path, Progress& progress);

}  // namespace qeb
