#pragma once

#include <vector>

#include "base/math.h"

namespace qeb {

inline constexpr float kMinFramedRadius = 0.001f;

// What the camera frames, in data coordinates.
struct ViewSphere {
  Vec3 centre{};
  float radius = 1;
};

// The sphere through the corners of `bounds`.
ViewSphere sphere_around(const Bounds& bounds, float min_radius = kMinFramedRadius);

// Centred on the median of `sample` and holding 98 % of it, so that stray points do not shrink the scene to a dot.
ViewSphere robust_view_sphere(std::vector<Vec3> sample, ViewSphere fallback);

}  // namespace qeb
