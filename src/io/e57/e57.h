#pragma once

// E57 point clouds. The origin is the first point, and poses are applied.

#include "core/data/point_cloud.h"
#include "io/e57/scan.h"

namespace qeb {

// By the bulk path if that takes the file, else by the general one.
Result<PointCloud> read_e57(const fs::path& path, Progress& progress);

// Every scan, without the records flagged invalid; the "intensity" column runs from 0 to 1.
Result<PointCloud> read_e57_general(const fs::path& path, Progress& progress);

// The bulk path. None if it declines the file; the "intensity" column holds the stored values.
Result<std::optional<PointCloud>> read_e57_fast(const fs::path& path, Progress& progress);

// Blocks of records spread over a file that the bulk path takes, if it has more than `budget` records.
std::optional<PointCloud> read_e57_strided(const fs::path& path, uint64_t budget, const Progress& progress);

// A file of the shape that the bulk path takes: one Cartesian scan whose fields are whole bytes.
struct E57Bulk : Extent {
  E57ScanDecoder scan;
};

// None for any other shape. The bounds are those that the file declares, or empty. Intensity limits that the file
// lacks are taken from about `sampled_records` records.
Result<std::optional<E57Bulk>> open_e57_bulk(const E57File& file, const Progress& progress,
                                             uint64_t sampled_records = UINT64_MAX);

}  // namespace qeb
