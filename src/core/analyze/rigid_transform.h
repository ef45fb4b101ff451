#pragma once

#include <glm/gtc/quaternion.hpp>

#include "base/math.h"

namespace qeb {

// A rotation about the origin of the coordinates, then a translation.
struct RigidTransform {
  Quat rotation = glm::identity<Quat>();
  Vec3 translation{};

  Vec3 apply(Vec3 point) const { return rotation * point + translation; }

  // This transform followed by `next`.
  RigidTransform then(const RigidTransform& next) const {
    return {glm::normalize(next.rotation * rotation), next.apply(translation)};
  }
};

}  // namespace qeb
