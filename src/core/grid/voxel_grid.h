#pragma once

// Neighbour queries over a list of points. All of them scan the 27 cells around a position by rising z, then y, then
// x, and each cell by rising index. Points that are not finite are nobody's neighbours and have none.

#include <type_traits>

#include "base/parallel.h"
#include "core/grid/sorted_cells.h"

namespace qeb {

// A point as a grid holds it.
struct GridPoint {
  Vec3 pos;
  uint32_t index;
};

// Keeps its own copy of the points, in scan order, so that a query reads nine contiguous runs.
class VoxelGrid {
 public:
  VoxelGrid() = default;

  // The cell is raised to at least 1e-5. The origin is the minimum corner of the points.
  VoxelGrid(Positions points, float cell);

  float cell() const { return cell_; }
  Vec3 origin() const { return origin_; }
  size_t point_count() const { return place_of_.size(); }
  size_t cell_count() const { return blocks_.size(); }

  // The finite points, cell by cell.
  std::span<const GridPoint> points() const { return points_; }

  // The 27 cells around a position, or around the point of an index, as runs of `points()`.
  CellBlock block_around(Vec3 position) const;
  const CellBlock& block_of(uint32_t index) const {
    return place_of_[index] == kNoIndex ? kEmptyBlock : blocks_[place_of_[index]];
  }

  // Calls `visit(GridPoint)` for every point of a block. A visitor that returns false ends the scan.
  template <class Visit>
  void scan(const CellBlock& block, Visit&& visit) const {
    for (const Run run : block) {
      for (const GridPoint& point : points().subspan(run.begin, run.end - run.begin)) {
        if (!goes_on(visit, point)) return;
      }
    }
  }

  // `scan` of the other points within `radius` of one of the grid's points, as far as its 27 cells reach.
  template <class Visit>
  void for_each_neighbour(GridPoint centre, float radius, Visit&& visit) const {
    const float limit = radius * radius;
    scan(block_of(centre.index), [&](const GridPoint& point) {
      const bool is_neighbour = length_squared(point.pos - centre.pos) <= limit && point.index != centre.index;
      return !is_neighbour || goes_on(visit, point);
    });
  }

  // Fills `out` with `centre` and the first neighbours met, which are not the nearest. Returns the part filled.
  std::span<Vec3> gather_neighbourhood(GridPoint centre, float radius, std::span<Vec3> out) const;

  // `value(GridPoint)` of every point, by index, computed in parallel and cell by cell for the sake of the caches.
  // A point that is not finite gets `fallback`.
  template <class T, class Value>
  std::vector<T> map_points(const T& fallback, Value&& value) const {
    static_assert(!std::is_same_v<T, bool>, "threads cannot share a vector<bool>; use uint8_t");
    std::vector<T> values(point_count(), fallback);
    for_each_point([&](const GridPoint& point) { values[point.index] = value(point); });
    return values;
  }

  template <class Body>
  void for_each_point(Body&& body) const {
    parallel_for(points_.size(), [&](size_t slot) { body(points_[slot]); }, kPointsPerTask);
  }

 private:
  static constexpr CellBlock kEmptyBlock{};
  static constexpr size_t kPointsPerTask = 1024;

  template <class Visit>
  static bool goes_on(Visit& visit, const GridPoint& point) {
    if constexpr (std::is_void_v<decltype(visit(point))>) {
      visit(point);
      return true;
    } else {
      return visit(point);
    }
  }

  CellBlock point_runs(CellBlock cell_runs) const;

  float cell_ = 1;
  Vec3 origin_{kInfinity};
  SortedCells sorted_;
  LargeVector<uint32_t> place_of_;  // By point index: the place of its cell.
  std::vector<uint32_t> starts_;    // By place: where the cell's points start.
  LargeVector<CellBlock> blocks_;   // By place.
  LargeVector<GridPoint> points_;
};

inline VoxelGrid voxel_point_lists(Positions points, float cell) { return {points, cell}; }

// The index of the nearest point in the 27 cells around `query`; the first met wins a tie.
std::optional<uint32_t> nearest_in_grid(const VoxelGrid& grid, Vec3 query);

}  // namespace qeb
