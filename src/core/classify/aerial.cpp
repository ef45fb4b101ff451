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
// above this height over the lowest of the column. The surveys record no return numbers, but a solid roof has nothing
// between it and what lies under it, ground or nothing, while a crown holds its own lower leaves and branches, and so
// does its understorey.
constexpr float kDepthBelowMetres = 1.0f;
constexpr float kHeightOverLowestMetres = 0.5f;

// For every representative, what lies between it and the bottom of its column (`AerialValue::ShareBetween`). Each
// column's heights are sorted once, and each of its representatives finds its share by two binary searches.
std::vector<float> shares_between(Positions reps, Vec3 up, float cell) {
  const UpFrame frame = up_frame(up);
  IndexLists columns;
  {
    const CellPartition partition = partition_plan(reps, frame, cell);
    columns = group_indices(partition.cell_of, partition.cells.size());
  }
  std::vector<float> heights(columns.items.size());
  std::vector<float> shares(reps.size(), 0.0f);
  parallel_for(columns.size(), [&](size_t column) {
    const std::span<const uint32_t> members = columns[column];
    const auto begin = heights.begin() + columns.offsets[column];
    const auto end = begin + static_cast<ptrdiff_t>(members.size());
    std::ranges::transform(members, begin, [&](uint32_t rep) { return frame.height(reps[rep]); });
    std::sort(begin, end);
    for (const uint32_t rep : members) {
      const auto below = std::lower_bound(begin, end, frame.height(reps[rep]) - kDepthBelowMetres);
      if (below == begin) continue;
      const auto between = std::upper_bound(begin, below, *begin + kHeightOverLowestMetres);
      shares[rep] = static_cast<float>(below - between) / static_cast<float>(below - begin);
    }
  });
  return shares;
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
          reps.shares_between[rep]};
}

AerialReps aerial_reps(Positions points, Vec3 up) {
  auto [grid, rep_of] = build_rep_grid_of_points(points, pl_voxel(), kMaxClassifiedReps);
  grid.cell_index = CellIndex();
  const AerialScale scale = aerial_scale(grid.reps, up, grid.cell);
  auto features = point_features(grid.reps, up, scale.radii, aerial_ground(grid.reps, up, scale.ground_cell));
  auto shares = shares_between(grid.reps, up, kColumnWidthInGroundCells * scale.ground_cell);
  return {std::move(grid), std::move(rep_of), std::move(features), std::move(shares)};
}

Classes classify_aerial(Positions points, Vec3 up, const RandomForest* forest) {
  Classes classes(points.size(), outdoor_class::Other);
  if (!forest) return classes;
  AerialReps reps = aerial_reps(points, up);

  Classes labels = parallel_map(reps.features.size(), [&](size_t i) -> uint8_t {
    return std::min<uint32_t>(rf_predict(*forest, aerial_values(reps, i)), aerial_label::Other);
  });
  // The values go before the smoothing's grid takes its memory; of them only the band that a representative would
  // take as vegetation is kept.
  reps.shares_between = std::vector<float>();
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
  parallel_for(points.size(), [&](size_t i) { classes[i] = at_or(rep_classes, reps.rep_of[i], outdoor_class::Other); });
  return classes;
}

}  // namespace qeb
