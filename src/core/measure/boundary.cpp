#include "core/measure/boundary.h"

#include <algorithm>

namespace qeb {
namespace {

// The corners count as a line when the determinant of their scatter is below this share of its squared trace.
constexpr double kCollinearShare = 1e-12;

BasePlane least_squares_plane(std::span<const DVec3> corners, DVec3 mean) {
  DVec3 by_x{};
  DVec3 by_y{};
  for (const DVec3 corner : corners) {
    const DVec3 offset = corner - mean;
    by_x += offset.x * offset;
    by_y += offset.y * offset;
  }
  const double trace = by_x.x + by_y.y;
  const double determinant = by_x.x * by_y.y - by_x.y * by_x.y;
  if (!(determinant > kCollinearShare * trace * trace)) return {.offset = mean.z};
  const double du = (by_x.z * by_y.y - by_y.z * by_x.y) / determinant;
  const double dv = (by_y.z * by_x.x - by_x.z * by_x.y) / determinant;
  return {du, dv, mean.z - du * mean.x - dv * mean.y};
}

double shoelace_area(std::span<const DVec2> outline) {
  double twice_area = 0;
  for (size_t i = 2; i < outline.size(); ++i) {
    const DVec2 from = outline[i - 1] - outline[0];
    const DVec2 to = outline[i] - outline[0];
    twice_area += from.x * to.y - from.y * to.x;
  }
  return std::abs(twice_area) / 2;
}

}  // namespace

BasePlane fit_base_plane(std::span<const DVec3> corners, VolumeBase base) {
  DVec3 sum{};
  double lowest = corners.front().z;
  for (const DVec3 corner : corners) {
    sum += corner;
    lowest = std::min(lowest, corner.z);
  }
  const DVec3 mean = sum / static_cast<double>(corners.size());
  if (base == VolumeBase::Fitted) return least_squares_plane(corners, mean);
  return {.offset = base == VolumeBase::Lowest ? lowest : mean.z};
}

Vec3 Datum::position_at(DVec2 plan, double height) const {
  return DVec3(frame.axis1) * plan.x + DVec3(frame.axis2) * plan.y + DVec3(frame.up) * (plane.height_at(plan) + height);
}

VolumeBoundary::VolumeBoundary(std::span<const Vec3> polygon, Vec3 up, VolumeBase base) : datum{up_frame(up)} {
  std::vector<DVec3> corners;
  DBounds bounds;
  for (const Vec3 vertex : polygon) {
    const DVec3 corner = corners.emplace_back(datum.frame.coordinates(vertex));
    outline.emplace_back(corner);
    bounds.add(corner);
  }
  datum.plane = fit_base_plane(corners, base);
  min = bounds.min;
  max = bounds.max;
  area = shoelace_area(outline);
}

}  // namespace qeb
