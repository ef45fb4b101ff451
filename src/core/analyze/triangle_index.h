#pragma once

#include <array>

#include "core/analyze/bucket_grid.h"

namespace qeb {

using Triangle = std::array<Vec3, 3>;

// Also right for a triangle that has collapsed to a segment or a point.
float distance_squared_to_triangle(Vec3 point, const Triangle& triangle);

// Exact nearest-triangle searches at any distance. Triangles with a corner that is not finite are left out.
class TriangleIndex {
 public:
  TriangleIndex(std::span<const Vec3> positions, std::span<const uint32_t> indices);

  // A `guess`, such as the slot found for the last query, speeds the search.
  std::optional<Neighbour> nearest(Vec3 query, uint32_t guess = 0) const;

 private:
  BoxTree tree_;
  std::vector<Triangle> triangles_;  // By slot.
};

inline TriangleIndex build_triangle_index(std::span<const Vec3> positions, std::span<const uint32_t> indices) {
  return {positions, indices};
}

}  // namespace qeb
