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

// Compressed files, chunk by chunk in parallel. Needs a sound chunk table.
Result<PointCloud> read_laz_parallel(const fs::path& path, std::optional<uint64_t> max_points, Progress& progress);

// Whole chunks spread over a compressed file, about `max_points` in all. The others are not decoded.
Result<PointCloud> read_laz_strided(const fs::path& path, uint64_t max_points, Progress& progress);

// Either kind on one thread, for files that the other readers refuse. The bounds are those of the points.
Result<PointCloud> read_las_serial(const fs::path& path, Progress& progress);

}  // namespace qeb
