#pragma once

#include <span>
#include <vector>

#include "base/math.h"

namespace qeb {

// The corners of the hull, counter-clockwise from the point of least x (then least y), without points that lie on an
// edge. Up to two points come back as they are.
std::vector<Vec2> convex_hull_2d(std::span<const Vec2> points);

}  // namespace qeb
