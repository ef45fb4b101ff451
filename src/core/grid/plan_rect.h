#pragma once

// A rectangle of plan cells, for the terrains that are computed over a cloud, and the cells of it that their lookups
// reach.

#include "core/grid/cell_index.h"

namespace qeb {

// The cells of a rectangle of the plan, row by row. A place is a cell's position from `first`.
struct PlanRect {
  IVec2 first;
  IVec2 size;

  size_t count() const { return static_cast<size_t>(size.x) * size.y; }
  bool contains(IVec2 place) const { return place.x >= 0 && place.y >= 0 && place.x < size.x && place.y < size.y; }
  size_t index(IVec2 place) const { return static_cast<size_t>(place.y) * size.x + place.x; }
  IVec2 place(size_t index) const { return {static_cast<int>(index % size.x), static_cast<int>(index / size.x)}; }
  IVec2 place_of(CellKey key) const { return IVec2(key) - first; }
};

// The cells of `rect` within one cell of an occupied one (given by their places), numbered as plan keys: the only
// cells that a bilinear lookup of a ground over those cells reaches.
CellIndex cells_beside(const PlanRect& rect, size_t occupied, FunctionRef<IVec2(size_t)> place_of_occupied);

// The same cells, with the 3 × 3 block around each occupied one: element 9·i + k is the cell (k % 3 − 1, k / 3 − 1)
// from occupied cell i, kNoIndex where that lies outside `rect`.
CellPartition blocks_beside(const PlanRect& rect, size_t occupied, FunctionRef<IVec2(size_t)> place_of_occupied);

}  // namespace qeb
