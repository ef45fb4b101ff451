#pragma once

#include "base/progress.h"
#include "core/data/point_cloud.h"

namespace qeb {

// About `max_points` points spread over a LAS, LAZ or E57 file, in the frame of its full load. None if the file has
// no more points than that, is of another kind or cannot be read, or if the load was cancelled.
std::optional<PointCloud> load_preview(const fs::path& path, uint64_t max_points, Progress& progress);

}  // namespace qeb
