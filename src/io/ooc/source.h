#pragma once

// The files that can be indexed out of core, read a run at a time.

#include <functional>

#include "io/ooc/runs.h"

namespace qeb {

struct OocSource : Extent {
  uint64_t point_count;

  // Whether the index records the bounds of the points in place of those that the file declares.
  bool measures_bounds;

  bool has_colours;  // As `PointCloud::has_colours`.

  // Appends every point, relative to the origin.
  std::function<Status(RunWriter&)> read_into;
};

// `progress` is only asked whether to stop, and must outlive the source.
Result<OocSource> open_las_source(const fs::path& path, const Progress& progress);
Result<OocSource> open_e57_source(const fs::path& path, const Progress& progress);

}  // namespace qeb
