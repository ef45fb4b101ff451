#pragma once

#include <glm/mat4x4.hpp>

#include <string>

#include "core/store/point_store.h"

namespace qeb {

// A layer's move, in the coordinates of its points: p' = R (scale (p − pivot)) + pivot + translate, where R rolls about
// X, then pitches about Y, then yaws about Z.
struct Placement {
  Vec3 translate{};
  float yaw_deg = 0;
  float pitch_deg = 0;
  float roll_deg = 0;
  float scale = 1;  // A magnitude below 1e-9 counts as 1.
  Vec3 pivot{};

  // Whether it leaves every point where it is.
  bool is_neutral() const;
  bool is_finite() const;
  bool operator==(const Placement&) const = default;
};

inline Vec3 transform_point(const Mat4& matrix, Vec3 point) {
  return Vec3(matrix[0]) * point.x + Vec3(matrix[1]) * point.y + Vec3(matrix[2]) * point.z + Vec3(matrix[3]);
}

Quat placement_rotation(const Placement& placement);
Mat4 placement_matrix(const Placement& placement);

// The box around the placed corners of `bounds`.
Bounds placement_bounds(const Placement& placement, const Bounds& bounds);

// How far `point` travels.
float placement_displacement(const Placement& placement, Vec3 point);

// "not moved", or a line such as "moved 1.000, 0.000, 0.000 m · yaw 90.00°".
std::string describe_placement(const Placement& placement);

LargeVector<PackedPoint> place_points(Points points, const Placement& placement);

// The placed copy of a store. The octree is not rebuilt: its spheres move with their points.
PointStore apply_placement(const PointStore& store, const Placement& placement);

}  // namespace qeb
