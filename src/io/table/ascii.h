#pragma once

#include "base/progress.h"
#include "core/data/point_cloud.h"

namespace qeb {

// A text table of x, y, z and perhaps an intensity and a colour, whose columns are guessed from the first rows.
// Lines that are not at least three numbers are passed over. The origin is the centre of the bounds.
Result<PointCloud> read_ascii_cloud(const fs::path& path, Progress& progress);

}  // namespace qeb
