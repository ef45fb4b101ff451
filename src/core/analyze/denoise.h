#pragma once

#include <vector>

#include "core/analyze/position_view.h"

namespace qeb {

struct DenoiseParams {
  uint64_t neighbours = 16;

  // An outlier's mean distance to its neighbours exceeds the cloud's by this many standard deviations.
  float std_multiplier = 2;

  // An island goes if it holds less than this share of the points; the largest always stays.
  float island_share = 0.01f;

  bool remove_outliers = true;
  bool remove_islands = true;
};

// One byte per point, 1 to keep it. Fewer than 8 points, or both filters off, keep everything; otherwise points that
// are not finite go too.
std::vector<uint8_t> denoise_points(PositionView points, const DenoiseParams& params);

}  // namespace qeb
