#pragma once

#include "core/classify/point_features.h"

namespace qeb {

// How finely the aerial model looks at a cloud, from the representatives per square metre of the plan that they
// cover: a sparse survey gets wider ground cells and wider neighbourhoods, so that each still holds enough points for
// a shape. A dense one keeps the cell of the lowest-point grid and the radii of its voxel.
struct AerialScale {
  float density;  // Representatives per square metre of occupied plan.
  float ground_cell;
  FeatureRadii radii;
};

AerialScale aerial_scale(Positions reps, Vec3 up, float voxel);

// The bare ground under an aerial survey, as a terrain at the centres of plan cells with bilinear lookup. Each cell
// holds the lowest representative over it. Cells joined by steps that ground can take between the finest cells (at
// most half a metre plus half their distance, and more than half a metre only on a plane) form patches; the largest
// patch is ground, and so is every patch that does not stand above the ground beside it, or, where it meets none,
// above the ground interpolated under it. Under the rest (roofs, canopies that no return went through) the ground is
// interpolated along rows, columns and diagonals between the ground cells on either side, which keeps a slope a slope,
// and it rises a little towards the lowest points of ground cells that it passes under. A plan of more than
// `max_cells` cells is measured in cells twice as wide, or wider, and says so in the log.
GroundGrid aerial_ground(Positions reps, Vec3 up, float cell, double max_cells = 16'000'000);

}  // namespace qeb
