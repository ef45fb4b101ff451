#pragma once

// One storey seen from above.

#include <array>

#include "core/grid/cell_index.h"
#include "core/sgraph/scene_graph.h"

namespace qeb {

// Cell (x, y) has the index x + width × y.
struct PlanGrid {
  size_t width;
  size_t height;
  Vec2 origin;
  float cell;

  size_t size() const { return width * height; }
  IVec2 place(size_t index) const { return IVec2(index % width, index / width); }
  Vec2 corner(Vec2 place) const { return origin + place * cell; }
  Vec2 centre(size_t index) const { return corner(Vec2(place(index)) + 0.5f); }

  // The cells to the left, to the right, below and above; kNoIndex beyond the edge.
  std::array<uint32_t, 4> neighbours(uint32_t index) const;
};

// A byte per cell, non-zero where set.
using PlanMask = std::vector<uint8_t>;

struct StoreyPlan {
  PlanMask wall;    // Has points at most heights between floor and ceiling.
  PlanMask roofed;  // Has points at the ceiling.
  std::vector<float> wall_distance;

  // The free cells under a ceiling or, where the scan has hardly any, those that walls enclose.
  PlanMask indoors;

  // The other free cells near anything scanned.
  PlanMask outdoors;
};

// `placed` are plan coordinates with levels. None if the storey is too low to have walls.
std::optional<StoreyPlan> rasterise_storey(const PlanGrid& grid, Positions placed, const Storey& storey);

// Labels the mask by a watershed on the distance from walls, from every place further than `clearance` from them;
// without such a place, by its connected parts. -1 where the flood does not reach.
std::vector<int32_t> flood_free_space(const PlanGrid& grid, const PlanMask& mask, std::span<const float> wall_distance,
                                      float clearance);

}  // namespace qeb
