#pragma once

#include <cstdint>

#include "core/grid/interval.h"

namespace qeb {

// Lengths are in metres.
struct TerrainSettings {
  float cell = 2;
  uint64_t window = 5;  // Half the width, in cells, over which a seed must be among the lowest.
  float tolerance = 1;
  float slope = 0;    // The rise of the terrain per metre from the nearest seed,
  float rise = 1.5f;  // and the most that it rises.
};

// How the intensities of a cell's points become that of its representative.
enum class IntensityMode { Percentile75, Maximum, Mean };

// What a cluster must be like to stay a sign.
struct SignLimits {
  uint64_t min_reps = 4;
  float max_horizontal = 4;
  float max_vertical = 6;
  Interval heights{0.4f, 8};  // Above ground; the cluster must reach into them.
};

struct StreetSettings {
  float voxel = 0.1f;
  TerrainSettings terrain;
  IntensityMode intensity_mode = IntensityMode::Percentile75;
  bool postprocess = true;
  bool sign_recovery = false;
  bool sign_filter = false;
  SignLimits sign_limits;
};

// From the QEB_ST_ variables.
StreetSettings street_settings();

}  // namespace qeb
