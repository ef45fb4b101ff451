#pragma once

#include "base/progress.h"
#include "core/data/point_cloud.h"

namespace qeb {

// Positions and packed colours of an ascii or uncompressed binary PCD file, centred on their bounds.
Result<PointCloud> read_pcd(const fs::path& path, Progress& progress);

}  // namespace qeb
