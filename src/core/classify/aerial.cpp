#include "core/classify/aerial.h"

#include "base/env.h"
#include "core/classify/aerial_ground.h"
#include "core/classify/neighbourhoods.h"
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

}  // namespace

std::array<float, kAerialValueCount> aerial_values(const PointFeatures& f) {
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
          f.verticality_wide};
}

AerialReps aerial_reps(Positions points, Vec3 up) {
  RepGrid grid = build_rep_grid(points, pl_voxel(), kMaxClassifiedReps);
  const AerialScale scale = aerial_scale(grid.reps, up, grid.cell);
  auto features = point_features(grid.reps, up, scale.radii, aerial_ground(grid.reps, up, scale.ground_cell));
  return {std::move(grid), std::move(features)};
}

Classes classify_aerial(Positions points, Vec3 up, const RandomForest* forest) {
  Classes classes(points.size(), outdoor_class::Other);
  if (!forest) return classes;
  auto [grid, features] = aerial_reps(points, up);

  Classes labels = parallel_map(features.size(), [&](size_t i) -> uint8_t {
    return std::min<uint32_t>(rf_predict(*forest, aerial_values(features[i])), aerial_label::Other);
  });
  // The features go before the smoothing's grid takes its memory; of them only the band that a representative
  // would take as vegetation is kept.
  const VegetationBands bands;
  const Classes vegetation_bands =
      parallel_map(features.size(), [&](size_t i) { return bands.class_at(features[i].height_above_ground); });
  features = std::vector<PointFeatures>();
  if (pl_postprocess_enabled()) {
    smooth_classes(vote_grid(grid), labels, [](uint8_t own, const Votes& votes) { return votes.winner(own); });
  }

  const Classes rep_classes = parallel_map(labels.size(), [&](size_t i) -> uint8_t {
    switch (labels[i]) {
      case aerial_label::Ground: return outdoor_class::Ground;
      case aerial_label::Vegetation: return vegetation_bands[i];
      case aerial_label::Building: return outdoor_class::Building;
      default: return outdoor_class::Other;
    }
  });
  spread_to_points(grid, rep_classes, outdoor_class::Other, points, classes);
  return classes;
}

}  // namespace qeb
