#include "core/grid/rep_grid.h"

#include <numeric>

#include "core/grid/sorted_cells.h"
#include "core/store/point.h"

namespace qeb {

std::vector<Vec3> VoxelSums::centroids() const {
  return parallel_map(sums.size(), [&](size_t i) { return Vec3(sums[i].sum / static_cast<double>(sums[i].count)); });
}

std::vector<Vec3> VoxelSums::mean_colours() const {
  return parallel_map(sums.size(), [&](size_t i) { return colour_sums[i] / static_cast<float>(sums[i].count); });
}

VoxelSums accumulate_voxels(Positions points, std::span<const Vec3> colours, const CellPartition& partition) {
  const size_t cell_count = partition.cells.size();
  VoxelSums voxels{std::vector<CellSum>(cell_count), std::vector<Vec3>(cell_count), partition.cells};
  const bool coloured = colours.size() == points.size();
  for (size_t i = 0; i < points.size(); ++i) {
    const uint32_t cell = partition.cell_of[i];
    if (cell == kNoIndex) continue;
    voxels.sums[cell].sum += DVec3(points[i]);
    ++voxels.sums[cell].count;
    if (coloured) voxels.colour_sums[cell] += colours[i];
  }
  return voxels;
}

VoxelSums accumulate_voxels(Positions points, std::span<const Vec3> colours, Vec3 origin, float cell) {
  return accumulate_voxels(points, colours, partition_points(points, origin, cell));
}

CellSearch search_cell_size(Positions points, size_t target_reps) {
  constexpr size_t kMinTarget = 4096;
  constexpr float kMinExtent = 1e-4f;
  constexpr float kStartCellsAcross = 220;
  constexpr float kMinCellPerExtent = 1e-4f;
  constexpr int kMaxAdjustments = 5;
  constexpr float kLeastUsefulChange = 0.02f;

  const Bounds bounds = bounds_of(points);
  CellSearch search{.origin = bounds.min,
                    .largest_extent = std::max(max_component(bounds.size()), kMinExtent),
                    .target = std::min(points.size(), std::max(target_reps, kMinTarget))};
  search.cell = search.largest_extent / kStartCellsAcross;
  search.partition = partition_points(points, search.origin, search.cell);

  const auto target = static_cast<float>(search.target);
  for (int adjustment = 0; adjustment < kMaxAdjustments; ++adjustment) {
    const auto count = static_cast<float>(search.partition.cells.size());
    if (0.6f * target <= count && count <= 1.6f * target) break;
    // Scans are surfaces, so the count falls with the square of the cell.
    const float factor = std::clamp(std::sqrt(count / target), 0.3f, 3.0f);
    const float cell = std::max(search.cell * factor, search.largest_extent * kMinCellPerExtent);
    if (std::abs(cell - search.cell) < kLeastUsefulChange * search.cell) break;
    search.cell = cell;
    search.partition = {};
    search.partition = partition_points(points, search.origin, cell);
  }
  return search;
}

RepGridOfPoints build_rep_grid_of_points(Positions points, float cell, size_t max_reps) {
  constexpr float kMinCell = 0.001f;
  constexpr float kGrowth = 1.5f;
  constexpr int kMaxGrowths = 6;

  RepGridOfPoints built{.grid = {.cell = std::fmax(cell, kMinCell)}};
  RepGrid& grid = built.grid;
  const Bounds bounds = bounds_of(points);
  if (bounds.empty()) {
    built.rep_of.assign(points.size(), kNoIndex);
    return built;
  }
  grid.origin = bounds.min;
  for (int growths = 0;; ++growths, grid.cell *= kGrowth) {
    CellPartition partition = partition_points(points, grid.origin, grid.cell);
    if (partition.cells.size() > max_reps && growths < kMaxGrowths) continue;
    VoxelSums voxels = accumulate_voxels(points, {}, partition);
    grid.reps = voxels.centroids();
    grid.cell_index = std::move(voxels.cell_index);
    // The representatives are the cells, by number.
    built.rep_of = std::move(partition.cell_of);
    return built;
  }
}

RepGrid build_rep_grid(Positions points, float cell, size_t max_reps) {
  return std::move(build_rep_grid_of_points(points, cell, max_reps).grid);
}

std::vector<uint32_t> reps_of_points(const RepGrid& grid, Positions points) {
  return parallel_map(points.size(), [&](size_t i) { return rep_index_at(grid, points[i]).value_or(kNoIndex); });
}

IndexLists rep_adjacency(const RepGrid& grid) {
  // With x and z exchanged, the sweep meets the neighbours in the order wanted.
  const auto keys = grid.cell_index.keys();
  const SortedCells sorted(
      parallel_map(keys.size(), [&](size_t i) { return CellKey(keys[i].z, keys[i].y, keys[i].x); }));

  IndexLists adjacency{.offsets = std::vector<uint32_t>(keys.size() + 1)};
  sorted.for_each_block([&](size_t place, const CellBlock& block) {
    uint32_t occupied = 0;
    for (const Run run : block) occupied += run.end - run.begin;
    adjacency.offsets[sorted.number_at(place) + 1] = occupied - 1;
  });
  std::partial_sum(adjacency.offsets.begin(), adjacency.offsets.end(), adjacency.offsets.begin());

  adjacency.items.resize(adjacency.offsets.back());
  sorted.for_each_block([&](size_t place, const CellBlock& block) {
    uint32_t next = adjacency.offsets[sorted.number_at(place)];
    for (const Run run : block) {
      for (size_t other = run.begin; other < run.end; ++other) {
        if (other != place) adjacency.items[next++] = sorted.number_at(other);
      }
    }
  });
  return adjacency;
}

}  // namespace qeb
