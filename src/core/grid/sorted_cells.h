#pragma once

#include <array>

#include "core/grid/cell_index.h"

namespace qeb {

// The places begin..end of a sorted list.
struct Run {
  uint32_t begin;
  uint32_t end;
};

// The 27 cells around a cell as nine rows of three along x, by rising z and then y.
using CellBlock = std::array<Run, 9>;

// Cells sorted by z, then y, then x. In that order each row of a 3 × 3 × 3 block is one run, and the runs of
// successive cells only move forward, so all neighbourhoods are found in one sweep without a hash lookup.
class SortedCells {
 public:
  SortedCells() = default;
  explicit SortedCells(std::span<const CellKey> keys);

  size_t size() const { return cells_.size(); }

  // The position in `keys` of the cell at a sorted place.
  uint32_t number_at(size_t place) const { return cells_[place].number; }

  // The place of a cell, if it is occupied.
  std::optional<uint32_t> place_of(CellKey key) const;

  // The occupied cells around any cell, as runs of places.
  CellBlock block_around(CellKey key) const;

  // Calls `visit` with every place and its block, from many threads.
  void for_each_block(FunctionRef<void(size_t place, const CellBlock&)> visit) const;

 private:
  // Wide enough to step beyond a saturated key.
  using Order = __int128;

  struct Cell {
    CellKey key;
    uint32_t number;
  };

  static Order order_of(CellKey key);
  static Order row_centre(Order centre, int row);

  std::vector<Cell> cells_;
};

}  // namespace qeb
