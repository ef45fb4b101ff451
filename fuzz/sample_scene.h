#pragma once

#include <vector>

#include "base/math.h"

namespace qeb::fuzz {

// The cloud that the seeds are made of, and that the caches are read back for: a patch of floor and one of wall.
inline std::vector<Vec3> sample_positions() {
  constexpr int kSide = 6;
  constexpr float kSpacing = 0.125f;  // Metres.
  std::vector<Vec3> positions;
  for (int row = 1; row <= kSide; ++row) {
    for (int column = 0; column < kSide; ++column) {
      positions.push_back(Vec3(column, row, 0) * kSpacing);
      positions.push_back(Vec3(column, 0, row) * kSpacing);
    }
  }
  return positions;
}

}  // namespace qeb::fuzz
