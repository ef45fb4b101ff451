#pragma once

// Polygons are lists of corners, closed from the last back to the first.

#include <array>
#include <span>
#include <vector>

#include "base/math.h"

namespace qeb {

using CornerTriple = std::array<uint32_t, 3>;

// Cuts a simple polygon into counter-clockwise triangles by clipping ears. What has no ear left is closed by a fan.
std::vector<CornerTriple> triangulate_polygon(std::span<const DVec2> polygon);

// The same for a plane polygon in space, seen along the coordinate axis that shows it largest.
std::vector<CornerTriple> triangulate_face(std::span<const DVec3> polygon);

// Keeps the points p with normal · p ≤ offset.
struct ClipPlane {
  DVec3 normal;
  double offset;
};

// The kept part of a convex polygon (Sutherland and Hodgman).
std::vector<DVec3> clip_polygon(std::span<const DVec3> polygon, const ClipPlane& plane);

}  // namespace qeb
