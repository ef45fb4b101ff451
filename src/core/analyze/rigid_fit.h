#pragma once

#include <span>

#include "core/analyze/rigid_transform.h"

namespace qeb {

struct PointPair {
  Vec3 moving;
  Vec3 reference;
  float distance;
};

// The transform that maps the moving points onto their reference points with the least squared error. None when the
// pairs leave the rotation open: fewer than three, or all on one line.
std::optional<RigidTransform> rigid_fit(std::span<const PointPair> pairs);

}  // namespace qeb
