#pragma once

#include <optional>

#include "base/parallel.h"
#include "core/analyze/box_tree.h"

namespace qeb {

struct Neighbour {
  uint32_t slot;
  float distance_squared;
};

// Exact nearest-point searches at any distance. It keeps its own copy of the finite points, in slots ordered by space.
class BucketGrid {
 public:
  // What building one takes at its peak, for the memory guard.
  static constexpr uint64_t kBytesPerPoint = 32;

  explicit BucketGrid(PositionView points);

  size_t size() const { return points_.size(); }
  Bounds bounds() const { return tree_.bounds(); }
  const MortonGrid& cells() const { return tree_.grid(); }

  Vec3 position(uint32_t slot) const { return points_[slot]; }
  uint32_t point_index(uint32_t slot) const { return tree_.items()[slot]; }

  // The nearest point closer than `reach`. A `guess`, such as the slot found for the last query, speeds the search.
  std::optional<Neighbour> nearest(Vec3 query, float reach = kInfinity, uint32_t guess = 0) const;

  // Fills `out` with the nearest other points to the one in `slot`, nearest first, and returns the part filled.
  std::span<Neighbour> neighbours_of(uint32_t slot, std::span<Neighbour> out) const;

  // Calls `visit(point index, neighbours)` with up to `count` neighbours of every point, from many threads.
  void for_each_neighbourhood(size_t count, FunctionRef<void(uint32_t, std::span<const Neighbour>)> visit) const;

 private:
  BoxTree tree_;
  LargeVector<Vec3> points_;
};

inline BucketGrid build_bucket_grid(PositionView points) { return BucketGrid(points); }

inline IVec3 bucket_cell_of(const BucketGrid& grid, Vec3 position) { return grid.cells().cell_of(position); }

// The queries' indices, sorted by the Morton keys of their cells.
inline LargeVector<KeyedIndex> par_morton_keys(PositionView queries, const BucketGrid& grid) {
  return grid.cells().sorted_keys(queries);
}

}  // namespace qeb
