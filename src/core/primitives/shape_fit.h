#pragma once

#include "core/grid/principal_axes.h"
#include "core/grid/voxel_grid.h"

namespace qeb {

// All that is kept of a set of representatives to fit a shape to them.
struct RegionMoments {
  Moments positions;
  Scatter<double> normals;  // Not centred: its axes tell how the normals fan out.

  uint64_t count() const { return positions.count(); }
  Vec3 centroid() const { return positions.mean(); }

  void add(Vec3 position, Vec3 normal) {
    positions.add(position);
    normals.add(normal);
  }
  void merge(const RegionMoments& other) {
    positions.merge(other.positions);
    normals.merge(other.normals);
  }
};

Moments moments_of(Positions reps, std::span<const uint32_t> members);

struct PlaneFit {
  Vec3 normal;  // Of either sign.
  float offset;
  float rms;     // Of the distances from the plane.
  float extent;  // The standard deviation along the longest axis.
};

// None for fewer than three positions.
std::optional<PlaneFit> plane_fit(const Moments& moments);

// The axes of a representative and all its neighbours; none with fewer than four neighbours.
std::optional<PrincipalAxes> rep_local_frame(const VoxelGrid& grid, GridPoint rep, float radius);

}  // namespace qeb
