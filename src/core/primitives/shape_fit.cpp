#include "core/primitives/shape_fit.h"

namespace qeb {

Moments moments_of(Positions reps, std::span<const uint32_t> members) {
  Moments moments;
  for (const uint32_t rep : members) moments.add(reps[rep]);
  return moments;
}

std::optional<PlaneFit> plane_fit(const Moments& moments) {
  if (moments.count() < 3) return std::nullopt;
  const PrincipalAxes axes = principal_axes(moments.covariance());
  return PlaneFit{axes.normal(), glm::dot(axes.normal(), Vec3(moments.mean())),
                  std::sqrt(std::max(0.0f, axes.values[0])), std::sqrt(std::max(0.0f, axes.values[2]))};
}

std::optional<PrincipalAxes> rep_local_frame(const VoxelGrid& grid, GridPoint rep, float radius) {
  constexpr uint64_t kMinReps = 5;
  Moments moments;
  moments.add({});
  grid.for_each_neighbour(rep, radius, [&](GridPoint other) { moments.add(other.pos - rep.pos); });
  if (moments.count() < kMinReps) return std::nullopt;
  return principal_axes(moments.covariance());
}

}  // namespace qeb
