#pragma once

#include "core/store/column.h"

namespace qeb {

// How an attribute column is coloured: by category if it holds labels, else on the ramp from `lo` to `hi`.
struct FieldScale {
  float lo = 0;
  float hi = 1;
  std::optional<std::vector<float>> categories;  // Ascending.
};

// The ramp spans the 2nd to the 98th percentile of a sample, so that a few outliers cannot flatten the rest.
FieldScale measure_field(const ValueColumn& column);

}  // namespace qeb
