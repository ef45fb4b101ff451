#pragma once

#include <vector>

#include "core/data/point_cloud.h"

namespace qeb {

// Gaussian splats. Every list but `sh` has `count` entries.
struct SplatSet : Extent {
  std::vector<Vec3> positions;
  std::vector<Vec3> scales;     // Standard deviations along the local axes, never logarithmic.
  std::vector<Vec4> rotations;  // Unit quaternions as x, y, z, w.
  std::vector<float> opacities;
  std::vector<Vec3> colors;  // From 0 to 1.
  std::vector<float> sh;     // ((sh_degree + 1)² − 1) × 3 higher-order colour coefficients per splat.
  uint64_t count = 0;
  uint32_t sh_degree = 0;
};

// One point per splat, at its centre and in its base colour.
PointCloud pack_points(const SplatSet& splats);

}  // namespace qeb
