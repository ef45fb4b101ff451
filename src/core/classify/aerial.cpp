#include "core/classify/aerial.h"

#include <algorithm>

#include "base/env.h"
#include "core/classify/aerial_ground.h"
#include "core/classify/neighbourhoods.h"
#include "core/grid/index_lists.h"
#include "core/powerline/settings.h"

namespace qeb {
namespace {

struct VegetationBands {
  float low_max = env::number<float>("QEB_VEG_LOW_MAX").value_or(0.5f);
  float medium_max = env::number<float>("QEB_VEG_MED_MAX").value_or(1.5f);

  uint8_t class_at(float height) const {
    if (height <= low_max) return outdoor_class::LowVeg;
    return height <= medium_max ? outdoor_class::MediumVeg : outdoor_class::HighVeg;
  }
};

// The columns under a representative are half as wide as the cells of the ground: narrow enough that few of a roof's
// columns reach over its edge to the ground or the wall beside it, and on a sparse survey, whose cells are wider, still
// wide enough to hold some of a crown's lower returns.
constexpr float kColumnWidthInGroundCells = 0.5f;

// What lies between a representative and the bottom of its column: below this depth under the representative, and
// above this height over the lowest of the column.
constexpr float kDepthBelow = 1.0f;
constexpr float kHeightOverLowest = 0.5f;

ColumnHeights column_heights(Positions reps, Vec3 up, float cell) {
  const UpFrame frame = up_frame(up);
  CellPartition partition = partition_plan(reps, frame, cell);
  IndexLists members = group_indices(partition.cell_of, partition.cells.size());
  std::vector<float> heights(members.items.size());
  parallel_for(members.size(), [&](size_t column) {
    const uint32_t begin = members.offsets[column];
    const uint32_t end = members.offsets[column + 1];
    for (uint32_t at = begin; at < end; ++at) heights[at] = frame.height(reps[members.items[at]]);
    std::sort(heights.begin() + begin, heights.begin() + end);
  });
  return {std::move(partition.cells), std::move(members.offsets), std::move(heights), cell, frame};
}

float share_between(const ColumnHeights& columns, Vec3 position) {
  const auto cell = columns.cells.find(plan_key(columns.frame, columns.cell, position));
  if (!cell) return 0;
  const auto begin = columns.heights.begin() + columns.offsets[*cell];
  const auto end = columns.heights.begin() + columns.offsets[*cell + 1];
  const float height = columns.frame.height(position);
  const auto below = std::lower_bound(begin, end, height - kDepthBelow);
  if (below == begin) return 0;
  const auto between = std::upper_bound(begin, below, *begin + kHeightOverLowest);
  return static_cast<float>(below - between) / static_cast<float>(below - begin);
}

}  // namespace

std::array<float, kAerialValueCount> aerial_values(const AerialReps& reps, size_t rep) {
  const PointFeatures& f = reps.features[rep];
  return {f.linearity,
          f.linearity_wide,
          f.planarity,
          f.planarity_wide,
          f.sphericity,
          f.anisotropy,
          f.omnivariance,
          f.eigenentropy,
          f.curvature_change,
          f.verticality,
          f.direction_verticality,
          f.density_fine,
          f.density_mid,
          f.density_coarse,
          f.density_contrast(),
          f.height_range,
          f.height_above_ground,
          f.verticality_wide,
          share_between(reps.columns, reps.grid.reps[rep])};
}

AerialReps aerial_reps(Positions points, Vec3 up) {
  RepGrid grid = build_rep_grid(points, pl_voxel(), kMaxClassifiedReps);
  const AerialScale scale = aerial_scale(grid.reps, up, grid.cell);
  auto features = point_features(grid.reps, up, scale.radii, aerial_ground(grid.reps, up, scale.ground_cell));
  ColumnHeights columns = column_heights(grid.reps, up, kColumnWidthInGroundCells * scale.ground_cell);
  return {std::move(grid), std::move(features), std::move(columns)};
}

Classes classify_aerial(Positions points, Vec3 up, const RandomForest* forest) {
  Classes classes(points.size(), outdoor_class::Other);
  if (!forest) return classes;
  AerialReps reps = aerial_reps(points, up);

  Classes labels = parallel_map(reps.features.size(), [&](size_t i) -> uint8_t {
    return std::min<uint32_t>(rf_predict(*forest, aerial_values(reps, i)), aerial_label::Other);
  });
  // The columns and the features go before the smoothing's grid takes its memory; of the features only the band
  // that a representative would take as vegetation is kept.
  reps.columns = {};
  const VegetationBands bands;
  const Classes vegetation_bands = parallel_map(
      reps.features.size(), [&](size_t i) { return bands.class_at(reps.features[i].height_above_ground); });
  reps.features = std::vector<PointFeatures>();
  if (pl_postprocess_enabled()) {
    smooth_classes(vote_grid(reps.grid), labels, [](uint8_t own, const Votes& votes) { return votes.winner(own); });
  }

  const Classes rep_classes = parallel_map(labels.size(), [&](size_t i) -> uint8_t {
    switch (labels[i]) {
      case aerial_label::Ground: return outdoor_class::Ground;
      case aerial_label::Vegetation: return vegetation_bands[i];
      case aerial_label::Building: return outdoor_class::Building;
      default: return outdoor_class::Other;
    }
  });
  spread_to_points(reps.grid, rep_classes, outdoor_class::Other, points, classes);
  return classes;
}

}  // namespace qeb
