#pragma once

// Polygons are lists of corners, closed from the last back to the first.

#include <array>
#include <span>
#include <vector>

#include "base/math.h"

namespace qeb {

using CornerTriple = std::array<uint32_t, 3>;

// The work that the triangulations of one model may still do, so that a small file whose faces refer to each other
// many times cannot keep them busy for long. Once it is spent, polygons are closed by fans and their holes filled.
struct ClippingBudget {
  uint64_t tests_left;
};

// Cuts a simple polygon, less the holes inside it, into counter-clockwise triangles by clipping ears. What has no ear
// left is closed by a fan. The corners are numbered through the polygon and then through each hole in turn. Without a
// budget, each call may do a fraction of a second's work.
std::vector<CornerTriple> triangulate_polygon(std::span<const DVec2> polygon,
                                              std::span<const std::vector<DVec2>> holes = {},
                                              ClippingBudget* budget = nullptr);

// The same for a plane polygon in space, seen along the coordinate axis that shows it largest.
std::vector<CornerTriple> triangulate_face(std::span<const DVec3> polygon,
                                           std::span<const std::vector<DVec3>> holes = {},
                                           ClippingBudget* budget = nullptr);

// The corners of a polygon and its holes, in the order in which the triangulations number them.
template <class Point>
std::vector<Point> corners_with_holes(std::span<const Point> polygon, std::span<const std::vector<Point>> holes) {
  std::vector<Point> corners(polygon.begin(), polygon.end());
  for (const auto& hole : holes) corners.insert(corners.end(), hole.begin(), hole.end());
  return corners;
}

bool is_counter_clockwise(std::span<const DVec2> polygon);

// Along the normal of a plane polygon in space, as long as twice its area.
DVec3 doubled_area_normal(std::span<const DVec3> polygon);

// Keeps the points p with normal · p ≤ offset.
struct ClipPlane {
  DVec3 normal;
  double offset;
};

// The kept part of a convex polygon (Sutherland and Hodgman).
std::vector<DVec3> clip_polygon(std::span<const DVec3> polygon, const ClipPlane& plane);

}  // namespace qeb
