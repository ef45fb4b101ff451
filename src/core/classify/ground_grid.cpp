#include "core/classify/ground_grid.h"

#include <array>

#include "core/grid/quantile.h"

namespace qeb {
namespace {

float median_around(const GroundGrid& ground, CellKey key) {
  std::array<float, 9> heights;
  size_t count = 0;
  for (int i = 0; i < 9; ++i) {
    const auto cell = ground.cells.find(offset_key(key, i / 3 - 1, i % 3 - 1));
    if (cell && std::isfinite(ground.heights[*cell])) heights[count++] = ground.heights[*cell];
  }
  return quantile({heights.data(), count}, 0.5f);
}

// A missing corner counts as the mean of the others.
float bilinear(const GroundGrid& ground, Vec2 in_cells) {
  const Vec2 from_centres = in_cells - 0.5f;
  const CellKey base = floor_key({from_centres, 0});
  std::array<std::optional<float>, 4> corners;
  float sum = 0;
  int count = 0;
  for (int i = 0; i < 4; ++i) {
    const auto cell = ground.cells.find(offset_key(base, i % 2, i / 2));
    if (!cell) continue;
    corners[i] = ground.heights[*cell];
    sum += *corners[i];
    ++count;
  }
  if (count == 0) return 0;
  const auto corner = [&](int i) { return corners[i].value_or(sum / count); };
  const Vec2 share = glm::fract(from_centres);
  return glm::mix(glm::mix(corner(0), corner(1), share.x), glm::mix(corner(2), corner(3), share.x), share.y);
}

}  // namespace

CellPartition partition_plan(Positions points, const UpFrame& frame, float cell) {
  return partition_by_key(points.size(), [&](size_t i) { return plan_key(frame, cell, points[i]); });
}

GroundGrid build_ground_grid(Positions points, Vec3 up, float cell) {
  const UpFrame frame = up_frame(up);
  CellPartition columns = partition_plan(points, frame, cell);
  std::vector<float> lowest(columns.cells.size(), kInfinity);
  for (size_t i = 0; i < points.size(); ++i) {
    float& height = lowest[columns.cell_of[i]];
    height = std::min(height, frame.height(points[i]));
  }
  return {std::move(columns.cells), std::move(lowest), cell, frame};
}

float ground_height_at(const GroundGrid& ground, Vec3 position) {
  if (ground.interpolate) return bilinear(ground, ground.frame.plan(position) / ground.cell);
  return median_around(ground, plan_key(ground.frame, ground.cell, position));
}

}  // namespace qeb
