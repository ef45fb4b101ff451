#pragma once

#include <vector>

#include "core/store/point.h"

namespace qeb {

// One bit for each cell of a coarse grid over a cloud: enough to tell whether the cloud stands between two places.
class OccupancyGrid {
 public:
  // Reads a few million of the points at most. `bounds` are theirs.
  OccupancyGrid(Points points, const Bounds& bounds);

  // Whether the cloud lies across the line of sight, the immediate surroundings of both its ends apart. The cost does
  // not grow with the distance of either from the cloud.
  bool hides(Vec3 target, Vec3 eye) const;

 private:
  // None outside the grid.
  std::optional<size_t> cell_at(DVec3 position) const;

  DVec3 min_{};
  double cell_ = 1;
  IVec3 dims_{0};
  std::vector<bool> occupied_;
};

}  // namespace qeb
