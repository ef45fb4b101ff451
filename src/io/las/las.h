#pragma once

// The readers of LAS and LAZ files. Each gives the columns "intensity" and "classification", and an origin at the
// centre of the header's bounds.

#include "base/progress.h"
#include "core/data/point_cloud.h"

namespace qeb {

// The number of points that the header claims; 0 if it cannot be read.
uint64_t declared_las_point_count(const fs::path& path);

// Uncompressed files, decoded in parallel from a map. A file that is cut short gives the records it has.
Result<PointCloud> read_las_fast(const fs::path& path, std::optional<uint64_t> max_records, Progress& progress);

// Every so-manyth record of an uncompressed file: from `max_points` to twice as many.
Result<PointCloud> read_las_strided(const fs::path& path, uint64_t max_points, Progress& progress);

}  // namespace qeb
