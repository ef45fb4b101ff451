#include "core/analyze/deviation.h"

namespace qeb {
namespace {

constexpr size_t kQueriesPerChunk = 16384;
constexpr double kIndexShareOfProgress = 0.15;

// Runs `nearest(position, guess)` for the queries `index_at(0)`, `index_at(1)`, and so on.
template <class IndexAt, class Nearest>
std::vector<float> search_all(PositionView queries, Progress& progress, IndexAt&& index_at, Nearest&& nearest) {
  const auto chunk_count = static_cast<double>(div_ceil(queries.size(), kQueriesPerChunk));
  const auto report = [&](double share) {
    progress.advance_to(std::llround(progress.total * std::lerp(kIndexShareOfProgress, 1.0, share)));
  };
  report(0);

  std::vector<float> distances(queries.size());
  std::atomic<size_t> finished_chunks = 0;
  parallel_chunks(queries.size(), kQueriesPerChunk, [&](Chunk chunk) {
    if (progress.cancelled()) return;
    // Gathering first lets the cache misses of a scattered order overlap.
    std::vector<Vec3> positions(chunk.size());
    for (size_t i = 0; i < chunk.size(); ++i) positions[i] = queries[index_at(chunk.begin + i)];
    uint32_t guess = 0;
    for (size_t i = 0; i < chunk.size(); ++i) {
      const std::optional<Neighbour> found = nearest(positions[i], guess);
      distances[index_at(chunk.begin + i)] = found ? std::sqrt(found->distance_squared) : kNan;
      if (found) guess = found->slot;
    }
    report(++finished_chunks / chunk_count);
  });
  return distances;
}

// Whether most of a few hundred pairs of successive queries lie in adjacent cells.
bool is_coherent(PositionView queries, const BucketGrid& grid) {
  constexpr size_t kProbes = 512;
  const size_t stride = queries.size() / kProbes;
  size_t adjacent = 0;
  for (size_t i = 0; i < kProbes * stride; i += stride)
    adjacent += max_component(glm::abs(bucket_cell_of(grid, queries[i]) - bucket_cell_of(grid, queries[i + 1]))) <= 1;
  return 2 * adjacent >= kProbes;
}

void begin(Progress& progress) {
  progress.total = Progress::kPerMille;
  progress.done = 0;
}

std::optional<Comparison> summarise(std::vector<float> distances, float tolerance, Progress& progress) {
  if (progress.cancelled()) return std::nullopt;
  const DeviationStats stats = deviation_stats(distances, tolerance);
  progress.advance_to(progress.total);
  return Comparison{stats, std::move(distances)};
}

// The finite value of a rank. Counting by the leading bits first spares a copy of the whole list.
float value_of_rank(std::span<const float> values, size_t rank) {
  constexpr int kDroppedBits = 16;
  std::vector<size_t> counts(1 << (32 - kDroppedBits));
  for (const float value : values) counts[total_order_key(value) >> kDroppedBits] += std::isfinite(value);
  uint32_t bin = 0;
  while (rank >= counts[bin]) rank -= counts[bin++];

  std::vector<float> in_bin;
  for (const float value : values) {
    if (total_order_key(value) >> kDroppedBits == bin) in_bin.push_back(value);
  }
  std::ranges::nth_element(in_bin, in_bin.begin() + rank);
  return in_bin[rank];
}

}  // namespace

DeviationStats deviation_stats(std::span<const float> distances, float tolerance) {
  DeviationStats stats{.min = kInfinity, .max = -kInfinity};
  double sum = 0;
  double sum_of_squares = 0;
  uint64_t within = 0;
  for (const float distance : distances) {
    if (!std::isfinite(distance)) continue;
    ++stats.count;
    stats.min = std::min(stats.min, distance);
    stats.max = std::max(stats.max, distance);
    sum += distance;
    sum_of_squares += double{distance} * distance;
    within += distance <= tolerance;
  }
  if (stats.count == 0) return {};

  const auto count = static_cast<double>(stats.count);
  stats.mean = static_cast<float>(sum / count);
  stats.rms = static_cast<float>(std::sqrt(sum_of_squares / count));
  stats.within = static_cast<float>(within / count);
  stats.p95 = value_of_rank(distances, stats.count * 95 / 100);
  return stats;
}

std::vector<float> par_nearest_points(PositionView queries, const BucketGrid& grid, Progress& progress) {
  constexpr size_t kMinQueriesToReorder = 250'000;
  const auto nearest = [&](Vec3 query, uint32_t guess) { return grid.nearest(query, kInfinity, guess); };
  if (queries.size() < kMinQueriesToReorder || is_coherent(queries, grid))
    return search_all(queries, progress, [](size_t i) { return i; }, nearest);

  const auto order = par_morton_keys(queries, grid);
  return search_all(queries, progress, [&](size_t i) { return order[i].index; }, nearest);
}

std::vector<float> par_nearest_triangles(PositionView queries, const TriangleIndex& index, Progress& progress) {
  const auto nearest = [&](Vec3 query, uint32_t guess) { return index.nearest(query, guess); };
  return search_all(queries, progress, [](size_t i) { return i; }, nearest);
}

std::optional<Comparison> compare_with_cloud(PositionView measured, PositionView reference, float tolerance,
                                             Progress& progress) {
  begin(progress);
  if (reference.size() == 0) return summarise(std::vector<float>(measured.size()), tolerance, progress);
  return summarise(par_nearest_points(measured, build_bucket_grid(reference), progress), tolerance, progress);
}

std::optional<Comparison> compare_with_mesh(PositionView measured, std::span<const Vec3> positions,
                                            std::span<const uint32_t> indices, float tolerance, Progress& progress) {
  begin(progress);
  if (indices.size() < 3) return summarise(std::vector<float>(measured.size()), tolerance, progress);
  const TriangleIndex index = build_triangle_index(positions, indices);
  return summarise(par_nearest_triangles(measured, index, progress), tolerance, progress);
}

}  // namespace qeb
