#pragma once

#include "core/grid/voxel_grid.h"

namespace qeb {

// Representatives within this many cells of each other are neighbours on a surface.
inline constexpr float kNeighbourhoodCells = 2.7f;

// The plane through a neighbourhood. The defaults stand for one that is too small to fit.
struct LocalFit {
  Vec3 normal{0, 0, 1};  // Of unit length and either sign.
  float curvature = 1;   // The smallest eigenvalue's share: 0 on a plane, 1/3 in a ball.
  float residual = 0;    // The weighted root mean square distance from the plane.
};

// Fits the offsets of a neighbourhood from its centre, the centre's own zero among them. Points further than about
// `radius` from the centre, or off the plane, weigh little.
LocalFit fit_offsets(std::span<const Vec3> offsets, float radius);

// Fits `centre` and the first `max_neighbours` points within `radius`, giving little weight to those off the plane.
LocalFit local_normal(const VoxelGrid& grid, GridPoint centre, float radius, size_t max_neighbours);

// A unit normal per point, fitted on about `target_reps` representatives. Signs agree along a surface, and floors and
// ceilings face the room between them. Points that are not finite get (0, 0, 1).
std::vector<Vec3> estimate_normals(Positions points, size_t target_reps);

}  // namespace qeb
