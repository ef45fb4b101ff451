#pragma once

// What the readers of text tables and PCD files share.

#include "base/function_ref.h"
#include "base/progress.h"
#include "core/data/point_cloud.h"

namespace qeb {

// The numbers of a line, separated by tabs, spaces, commas or semicolons. Leaves `values` empty if any field is not a
// number.
void parse_numeric_row(std::string_view line, std::vector<double>& values);

// Rows of a file in its own coordinates. `colors` and `intensities` have one entry per position, or none.
struct PointRows {
  LargeVector<DVec3> positions;
  LargeVector<uint32_t> colors;
  LargeVector<float> intensities;

  // Asks the memory guard first, also for the cloud that will be made of them.
  Status resize(uint64_t count, bool with_colors, bool with_intensities);
};

// Makes a row in `rows` for every line of `text`, in parallel. `store` is given the index and the numbers of each
// line, and returns false for one that is no point. Adds the bytes read to `progress`.
Status parse_point_lines(std::string_view text, PointRows& rows, bool with_colors, bool with_intensities,
                         Progress& progress, FunctionRef<bool(size_t, std::span<const double>)> store);

// The cloud of the rows with a finite position, centred on their bounds.
Result<PointCloud> collect_points_or_fail(PointRows rows, Progress& progress);

}  // namespace qeb
