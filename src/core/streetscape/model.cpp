#include "core/streetscape/model.h"

#include "core/grid/quantile.h"
#include "core/streetscape/terrain.h"

namespace qeb {

ColumnIndex build_column_index(Positions reps, std::span<const PointFeatures> features, Vec3 up, float cell) {
  constexpr size_t kColumnsPerTask = 1024;
  const UpFrame frame = up_frame(up);
  CellPartition columns = partition_plan(reps, frame, cell);
  IndexLists members = group_indices(columns.cell_of, columns.cells.size());
  auto heights = parallel_map(reps.size(), [&](size_t i) { return features[members.items[i]].height_above_ground; });
  const auto sort_column = [&](size_t i) {
    std::sort(heights.begin() + members.offsets[i], heights.begin() + members.offsets[i + 1], total_less);
  };
  parallel_for(members.size(), sort_column, kColumnsPerTask);
  return {std::move(columns.cells), std::move(members.offsets), std::move(heights), cell, frame};
}

std::span<const float> column_at(const ColumnIndex& index, Vec3 position) {
  const auto column = index.cells.find(plan_key(index.frame, index.cell, position));
  if (!column) return {};
  return {index.heights.begin() + index.offsets[*column], index.heights.begin() + index.offsets[*column + 1]};
}

size_t column_count_between(const ColumnIndex& index, Vec3 position, float low, float high) {
  const auto heights = column_at(index, position);
  const auto first = std::ranges::lower_bound(heights, low);
  return std::upper_bound(first, heights.end(), high) - first;
}

StreetModel street_ground_and_features(Positions points, std::span<const float> intensities, Vec3 up,
                                       const StreetSettings& settings) {
  StreetModel model{.reps = build_rep_grid(points, settings.voxel, kMaxClassifiedReps), .frame = up_frame(up)};
  const Positions reps = model.reps.reps;
  model.features = point_features(reps, up, model.reps.cell, street_terrain(reps, up, settings.terrain));
  model.intensity = aggregate_intensity(points, intensities, model.reps, settings.intensity_mode);
  model.column_index_05 = build_column_index(reps, model.features, up, 0.5f);
  model.column_index_03 = build_column_index(reps, model.features, up, 0.3f);
  model.column_index_08 = build_column_index(reps, model.features, up, 0.8f);
  model.near_grid = voxel_point_lists(reps, std::max(2.5f * settings.voxel, 0.5f));
  model.wide_grid = voxel_point_lists(reps, 2);
  if (reps.empty()) return model;

  auto heights = parallel_map(reps.size(), [&](size_t i) { return model.frame.height(reps[i]); });
  model.height_low = quantile(heights, 0.01f);
  model.height_span = std::max(quantile(heights, 0.99f) - model.height_low, 0.001f);
  return model;
}

}  // namespace qeb
