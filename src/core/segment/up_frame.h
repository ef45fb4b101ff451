#pragma once

#include "base/math.h"

namespace qeb {

inline constexpr Vec3 kZUp{0, 0, 1};

// Orthonormal axes of which the third points up. For +Z, `axis1` is +Y and `axis2` is -X.
struct UpFrame {
  Vec3 axis1;
  Vec3 axis2;
  Vec3 up;

  float height(Vec3 position) const { return glm::dot(up, position); }
  Vec2 plan(Vec3 position) const { return {glm::dot(axis1, position), glm::dot(axis2, position)}; }
  Vec3 coordinates(Vec3 position) const { return {plan(position), height(position)}; }
};

// `up` may have any length; one without a direction stands for +Z.
inline UpFrame up_frame(Vec3 up) {
  up = normalize_or(up, kZUp);
  const Vec3 axis1 = glm::normalize(std::abs(up.z) < 0.9f ? Vec3(up.y, -up.x, 0) : Vec3(0, up.z, -up.y));
  return {axis1, glm::normalize(glm::cross(up, axis1)), up};
}

}  // namespace qeb
