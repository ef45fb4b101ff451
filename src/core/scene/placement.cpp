#include "core/scene/placement.h"

#include <glm/gtc/quaternion.hpp>

#include "base/parallel.h"

namespace qeb {
namespace {

constexpr float kNegligible = 1e-6f;

float effective_scale(const Placement& placement) { return std::abs(placement.scale) < 1e-9f ? 1 : placement.scale; }

}  // namespace

bool Placement::is_neutral() const {
  return std::ranges::all_of(
      std::array{glm::length(translate), yaw_deg, pitch_deg, roll_deg, effective_scale(*this) - 1},
      [](float change) { return std::abs(change) < kNegligible; });
}

bool Placement::is_finite() const {
  return qeb::is_finite(translate) && qeb::is_finite(pivot) &&
         qeb::is_finite(Vec4(yaw_deg, pitch_deg, roll_deg, scale));
}

Quat placement_rotation(const Placement& placement) {
  return Quat(Vec3(to_radians(placement.roll_deg), to_radians(placement.pitch_deg), to_radians(placement.yaw_deg)));
}

Mat4 placement_matrix(const Placement& placement) {
  const Mat3 linear = glm::mat3_cast(placement_rotation(placement)) * effective_scale(placement);
  Mat4 matrix(linear);
  matrix[3] = Vec4(placement.pivot + placement.translate - linear * placement.pivot, 1);
  return matrix;
}

Bounds placement_bounds(const Placement& placement, const Bounds& bounds) {
  const Mat4 matrix = placement_matrix(placement);
  Bounds placed;
  for (int corner = 0; corner < 8; ++corner) {
    const glm::bvec3 at_maximum(corner & 1, corner & 2, corner & 4);
    placed.add(transform_point(matrix, glm::mix(bounds.min, bounds.max, at_maximum)));
  }
  return placed;
}

float placement_displacement(const Placement& placement, Vec3 point) {
  return glm::distance(transform_point(placement_matrix(placement), point), point);
}

std::string describe_placement(const Placement& placement) {
  if (placement.is_neutral()) return "not moved";
  std::vector<std::string> parts;
  if (const Vec3 shift = placement.translate; glm::length(shift) > kNegligible) {
    parts.push_back(fmt::format("moved {:.3f}, {:.3f}, {:.3f} m", shift.x, shift.y, shift.z));
  }
  for (const auto& [name, degrees] :
       {std::pair{"yaw", placement.yaw_deg}, {"pitch", placement.pitch_deg}, {"roll", placement.roll_deg}}) {
    if (std::abs(degrees) > kNegligible) parts.push_back(fmt::format("{} {:.2f}°", name, degrees));
  }
  if (const float scale = effective_scale(placement); std::abs(scale - 1) > kNegligible) {
    parts.push_back(fmt::format("scaled ×{:.4f}", scale));
  }
  return fmt::format("{}", fmt::join(parts, " · "));
}

LargeVector<PackedPoint> place_points(Points points, const Placement& placement) {
  const Mat4 matrix = placement_matrix(placement);
  LargeVector<PackedPoint> placed(points.size());
  parallel_for(points.size(), [&](size_t i) { placed[i] = {transform_point(matrix, points[i].pos), points[i].color}; });
  return placed;
}

PointStore apply_placement(const PointStore& store, const Placement& placement) {
  PointStore placed{.points = place_points(store.points.slice(), placement),
                    .nodes = store.nodes,
                    .attributes = store.attributes,
                    .point_count = store.point_count,
                    .has_colours = store.has_colours};
  placed.origin = store.origin;
  placed.set_bounds(placement_bounds(placement, store.bounds()));
  const Mat4 matrix = placement_matrix(placement);
  for (LodNode& node : placed.nodes) {
    node.centre = transform_point(matrix, node.centre);
    node.radius *= std::abs(effective_scale(placement));
  }
  return placed;
}

}  // namespace qeb
