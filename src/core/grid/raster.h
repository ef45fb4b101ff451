#pragma once

// Plan rasters and outlines. Cell (x, y) of a raster is at index y × width + x; a non-zero byte means occupied.

#include <map>
#include <span>
#include <vector>

#include "base/math.h"

namespace qeb {

struct RasterComponents {
  std::vector<int32_t> labels;  // -1 on free cells.
  uint32_t count = 0;
};

// The 4-connected components of the occupied cells, numbered in the order of their first cell.
RasterComponents label_raster_components(size_t width, size_t height, std::span<const uint8_t> occupancy);

// The chamfer distance to the nearest occupied cell, in the units of `cell`; the largest float if there is none.
std::vector<float> distance_transform(size_t width, size_t height, float cell, std::span<const uint8_t> occupancy);

// Douglas-Peucker; keeps the first and the last point.
std::vector<Vec2> simplify_polyline(std::span<const Vec2> points, float tolerance);

// The boundary edges of a raster region: for each grid corner, the corners that edges lead to from it.
using PlanCorner = std::pair<int32_t, int32_t>;
using PlanEdges = std::map<PlanCorner, std::vector<PlanCorner>>;

inline void push_to_plan_cell(PlanCorner from, PlanCorner to, PlanEdges& edges) { edges[from].push_back(to); }

}  // namespace qeb
