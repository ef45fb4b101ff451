#pragma once

#include "core/grid/cell_index.h"
#include "core/segment/up_frame.h"

namespace qeb {

// The cell of a position in a grid over the plan.
inline CellKey plan_key(const UpFrame& frame, float cell, Vec3 position) {
  return floor_key({frame.plan(position) / cell, 0});
}

// Sorts points into the upright columns over the cells of a plan grid.
CellPartition partition_plan(Positions points, const UpFrame& frame, float cell);

// Ground heights over the plan.
struct GroundGrid {
  CellIndex cells;
  std::vector<float> heights;  // By cell.
  float cell;
  UpFrame frame;

  // Off: a height is the lowest seen in its cell, and lookups take a 3 × 3 median.
  // On: it is the terrain at the cell's centre, and lookups are bilinear.
  bool interpolate = false;
};

// The lowest height in every occupied cell.
GroundGrid build_ground_grid(Positions points, Vec3 up, float cell);

// 0 where no cell is in reach.
float ground_height_at(const GroundGrid& ground, Vec3 position);

// Never negative or NaN.
inline float height_above_ground(const GroundGrid& ground, Vec3 position) {
  return std::max(0.0f, ground.frame.height(position) - ground_height_at(ground, position));
}

}  // namespace qeb
