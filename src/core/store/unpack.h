#pragma once

// A cloud as the analyses take it.

#include "base/parallel.h"
#include "core/store/point.h"

namespace qeb {

inline std::vector<Vec3> positions_of(Points points) {
  return parallel_map(points.size(), [&](size_t i) { return points[i].pos; });
}

// Red, green and blue from 0 to 1.
inline std::vector<Vec3> colours_of(Points points) {
  return parallel_map(points.size(), [&](size_t i) { return Vec3(rgb_of(points[i].color)) / 255.0f; });
}

}  // namespace qeb
