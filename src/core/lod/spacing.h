#pragma once

#include <span>

#include "base/math.h"

namespace qeb {

enum class SpreadKind { Linear, Planar, Volumetric, TooFew };

struct LocalSpacing {
  SpreadKind kind;
  float spacing;
};

// The typical distance between neighbours in a patch of points, judged from its extent along its principal axes.
LocalSpacing estimate_local_spacing(std::span<const Vec3> positions);

}  // namespace qeb
