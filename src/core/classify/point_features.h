#pragma once

#include "core/classify/ground_grid.h"
#include "core/grid/principal_axes.h"
#include "core/grid/rep_grid.h"
#include "core/grid/voxel_grid.h"

namespace qeb {

// The outdoor models coarsen their grid to stay within this many representatives.
inline constexpr size_t kMaxClassifiedReps = 24'000'000;

// The surroundings of one representative. The shape measures (Weinmann et al., 2015) come from the eigenvalues
// l1 >= l2 >= l3 of a near and a wide neighbourhood, and are 0 where that holds fewer than five points.
struct PointFeatures {
  float linearity = 0;  // (l1 - l2) / l1
  float linearity_wide = 0;
  float planarity = 0;  // (l2 - l3) / l1
  float planarity_wide = 0;
  float sphericity = 0;  // l3 / l1
  float anisotropy = 0;  // (l1 - l3) / l1
  float omnivariance = 0;
  float eigenentropy = 0;
  float curvature_change = 0;       // l3 / (l1 + l2 + l3)
  float verticality = 0;            // Of the surface: 0 level, 1 upright.
  float direction_verticality = 0;  // Of the longest axis.
  float height_above_ground = 0;
  float density_fine = 0;      // ln(1 + points in the 27 cells of 0.5 m around)
  float density_mid = 0;       // Cells of 1 m.
  float density_coarse = 0;    // Cells of 2 m.
  float height_range = 0;      // Of the heights above ground in the point's 0.8 m cube.
  float verticality_wide = 0;  // Of the surface of the wide neighbourhood.

  float density_contrast() const { return density_coarse - density_fine; }
};

// The radii of the near and the wide shapes.
struct FeatureRadii {
  float near;
  float wide;
};

// Those of a `RepGrid` of this cell, as the power-line and street models take them.
inline FeatureRadii voxel_radii(float voxel) { return {std::max(2.5f * voxel, 0.4f), std::max(6 * voxel, 1.2f)}; }

// `points` are finite.
std::vector<PointFeatures> point_features(Positions points, Vec3 up, FeatureRadii radii, const GroundGrid& ground);

// `voxel` is the cell of their `RepGrid`, which sets the two radii.
inline std::vector<PointFeatures> point_features(Positions points, Vec3 up, float voxel, const GroundGrid& ground) {
  return point_features(points, up, voxel_radii(voxel), ground);
}

// The cell of the lowest-point ground grid of the power-line models, and the narrowest ground cell of the aerial model.
inline constexpr float kLowestGroundCellMetres = 2;

// The same over the lowest heights of those cells, as the power-line models have it.
std::vector<PointFeatures> features_over_lowest_ground(const RepGrid& grid, Vec3 up);

// The axes of a point and its first 30 neighbours, with no eigenvalue below 0; none with fewer than four neighbours.
std::optional<PrincipalAxes> local_frame(const VoxelGrid& grid, GridPoint centre, float radius);

}  // namespace qeb
