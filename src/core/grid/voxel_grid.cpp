#include "core/grid/voxel_grid.h"

#include "core/grid/index_lists.h"
#include "core/store/point.h"

namespace qeb {

constexpr float kMinGridCell = 1e-5f;

VoxelGrid::VoxelGrid(Positions points, float cell)
    : cell_(std::fmax(cell, kMinGridCell)), origin_(bounds_of(points).min) {
  // A cell is found by its sorted key, so the hash map that sorts the points into cells, and then the lists of their
  // members, go before the blocks take their memory: a grid of one point in most cells would otherwise hold both.
  {
    CellPartition partition = partition_points(points, origin_, cell_);
    sorted_ = SortedCells(partition.cells.keys());
    std::vector<uint32_t> cell_places(sorted_.size());
    parallel_for(sorted_.size(), [&](size_t place) { cell_places[sorted_.number_at(place)] = place; });
    place_of_ = std::move(partition.cell_of);
    parallel_for(points.size(), [&](size_t i) { place_of_[i] = at_or(cell_places, place_of_[i], kNoIndex); });
  }
  {
    IndexLists members = group_indices(place_of_, sorted_.size());
    starts_ = std::move(members.offsets);
    points_.resize(members.items.size());
    parallel_for(points_.size(),
                 [&](size_t slot) { points_[slot] = {points[members.items[slot]], members.items[slot]}; });
  }
  blocks_.resize(sorted_.size());
  sorted_.for_each_block([&](size_t place, const CellBlock& block) { blocks_[place] = point_runs(block); });
}

CellBlock VoxelGrid::point_runs(CellBlock cell_runs) const {
  for (Run& run : cell_runs) run = {starts_[run.begin], starts_[run.end]};
  return cell_runs;
}

CellBlock VoxelGrid::block_around(Vec3 position) const {
  if (blocks_.empty() || !is_finite(position)) return kEmptyBlock;
  const CellKey key = cell_key(origin_, cell_, position);
  if (const auto place = sorted_.place_of(key)) return blocks_[*place];
  return point_runs(sorted_.block_around(key));
}

std::span<Vec3> VoxelGrid::gather_neighbourhood(GridPoint centre, float radius, std::span<Vec3> out) const {
  const float limit = radius * radius;
  size_t count = 0;
  out[count++] = centre.pos;
  // Every candidate is written and only a neighbour kept: the test is too erratic for a branch.
  scan(block_of(centre.index), [&](const GridPoint& point) {
    if (count == out.size()) return false;
    out[count] = point.pos;
    count += (length_squared(point.pos - centre.pos) <= limit) & (point.index != centre.index);
    return true;
  });
  return out.first(count);
}

std::optional<uint32_t> nearest_in_grid(const VoxelGrid& grid, Vec3 query) {
  float least = kInfinity;
  uint32_t nearest = kNoIndex;
  grid.scan(grid.block_around(query), [&](const GridPoint& point) {
    const float distance = length_squared(point.pos - query);
    nearest = distance < least ? point.index : nearest;
    least = std::min(least, distance);
  });
  return nearest == kNoIndex ? std::nullopt : std::optional(nearest);
}

}  // namespace qeb
