#include "core/analyze/denoise.h"

#include "core/analyze/bucket_grid.h"
#include "core/analyze/deviation.h"
#include "core/grid/sorted_cells.h"
#include "core/grid/union_find.h"

namespace qeb {
namespace {

constexpr size_t kMinPoints = 8;

// Each point's mean distance to its neighbours. From here on, NaN marks a point that has gone.
std::vector<float> mean_neighbour_distances(PositionView points, size_t neighbours) {
  std::vector<float> distances(points.size(), kNan);
  BucketGrid(points).for_each_neighbourhood(neighbours, [&](uint32_t point, std::span<const Neighbour> nearest) {
    float sum = 0;
    for (const Neighbour& neighbour : nearest) sum += std::sqrt(neighbour.distance_squared);
    distances[point] = sum / nearest.size();
  });
  return distances;
}

// Statistical outlier removal (Rusu et al., 2008).
void drop_outliers(std::span<float> distances, float std_multiplier) {
  const DeviationStats stats = deviation_stats(distances, 0);
  const float deviation = std::sqrt(std::max((stats.rms - stats.mean) * (stats.rms + stats.mean), 0.0f));
  const float limit = stats.mean + std_multiplier * deviation;
  for (float& distance : distances) {
    if (distance > limit) distance = kNan;
  }
}

UnionFind join_touching_cells(const CellPartition& partition) {
  UnionFind islands = union_find_new(partition.cells.size());
  for (const uint32_t cell : partition.cell_of) {
    if (cell != kNoIndex) ++islands.size[cell];
  }
  const SortedCells sorted(partition.cells.keys());
  std::vector<CellBlock> blocks(sorted.size());
  sorted.for_each_block([&](size_t place, const CellBlock& block) { blocks[place] = block; });
  for (uint32_t place = 0; place < blocks.size(); ++place) {
    for (const Run run : blocks[place]) {
      for (uint32_t other = run.begin; other < std::min(run.end, place); ++other)
        islands.union_sets(sorted.number_at(place), sorted.number_at(other));
    }
  }
  return islands;
}

// Islands are sets of touching cells, which are wide enough to hold the sparser parts of a surface together.
void drop_islands(PositionView points, std::span<float> distances, float island_share) {
  const DeviationStats stats = deviation_stats(distances, 0);
  const float cell = 2 * stats.p95;
  if (!(cell > 0)) return;
  const CellPartition partition = partition_by_key(points.size(), [&](size_t i) {
    return std::isnan(distances[i]) ? std::nullopt : std::optional(cell_key(Vec3{}, cell, points[i]));
  });
  UnionFind islands = join_touching_cells(partition);
  const double min_size = std::min<double>(double{island_share} * stats.count, std::ranges::max(islands.size));
  for (size_t i = 0; i < points.size(); ++i) {
    const uint32_t own_cell = partition.cell_of[i];
    if (own_cell != kNoIndex && islands.size[islands.find_root(own_cell)] < min_size) distances[i] = kNan;
  }
}

}  // namespace

std::vector<uint8_t> denoise_points(PositionView points, const DenoiseParams& params) {
  if (points.size() < kMinPoints || !(params.remove_outliers || params.remove_islands))
    return std::vector<uint8_t>(points.size(), 1);
  std::vector<float> distances = mean_neighbour_distances(points, std::max<uint64_t>(params.neighbours, 1));
  if (params.remove_outliers) drop_outliers(distances, params.std_multiplier);
  if (params.remove_islands) drop_islands(points, distances, params.island_share);
  return parallel_map(points.size(), [&](size_t i) -> uint8_t { return !std::isnan(distances[i]); });
}

}  // namespace qeb
