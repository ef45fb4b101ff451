#include "core/analyze/fit_check.h"

#include "core/grid/principal_axes.h"

namespace qeb {
namespace {

// A point lies on the other cloud's surface within this many point spacings of it, or of the roughness of the two
// surfaces where that is larger.
constexpr float kOnSurfaceSpacings = 3;

// A fit that settled starts again where it ended, to far less than a point spacing. One that stopped short of its
// place, still turning a little with every iteration, moves on by centimetres when started again, which is less than
// the tolerance of lying on the surface and yet leaves the far end of a room a hand's breadth off.
constexpr float kRestartSpacings = 0.5f;

// The neighbours whose plane is a point's surface.
constexpr size_t kPatchNeighbours = 12;

// The surface around a point.
struct Patch {
  Vec3 centre;
  Vec3 normal;
  float roughness;  // The RMS distance of its points from their plane.
  float reach;      // How far its farthest point lies from the one it is around.
};

Patch patch_around(const BucketGrid& grid, uint32_t slot) {
  std::array<Neighbour, kPatchNeighbours> nearest;
  Moments moments;
  moments.add(DVec3(grid.position(slot)));
  float reach = 0;
  for (const Neighbour& other : grid.neighbours_of(slot, nearest)) {
    moments.add(DVec3(grid.position(other.slot)));
    reach = std::sqrt(other.distance_squared);
  }
  const PrincipalAxes axes = principal_axes(moments.covariance());
  return {Vec3(moments.mean()), axes.normal(), std::sqrt(std::max(axes.values[0], 0.0f)), reach};
}

// What one sample of the layer tells.
struct SampleFacts {
  Vec3 normal;
  bool on_reference;
};

SampleFacts facts_of(const BucketGrid& layer, uint32_t slot, const BucketGrid& reference, float spacing) {
  const Vec3 position = layer.position(slot);
  const Patch own = patch_around(layer, slot);
  const auto nearest = reference.nearest(position);
  if (!nearest) return {own.normal, false};
  const Patch there = patch_around(reference, nearest->slot);
  const float tolerance = kOnSurfaceSpacings * std::max(spacing, std::hypot(own.roughness, there.roughness));
  const float off_surface = std::abs(glm::dot(position - there.centre, there.normal));
  const float along_surface = std::sqrt(nearest->distance_squared);
  return {own.normal, off_surface <= tolerance && along_surface <= std::max(there.reach, tolerance)};
}

// The motions that samples resist, as sums of outer products: a shift along a sample's normal, and a turn about an
// axis through the layer's centre that moves the sample along its normal.
struct Resistance {
  Scatter<double> shift;
  Scatter<double> turn;

  void add(Vec3 normal, Vec3 lever) {
    shift.add(DVec3(normal));
    turn.add(DVec3(glm::cross(lever, normal)));
  }
};

glm::dmat3 matrix_of(const Scatter<double>& scatter) {
  const DVec3 s = scatter.squares;
  const DVec3 p = scatter.products;
  return {{s.x, p.x, p.y}, {p.x, s.y, p.z}, {p.y, p.z, s.z}};
}

Scatter<double> scatter_of(const glm::dmat3& matrix) {
  return {{matrix[0][0], matrix[1][1], matrix[2][2]}, {matrix[0][1], matrix[0][2], matrix[1][2]}};
}

// The least, over directions u, of uᵀ part u / uᵀ whole u: how much of what resists a motion in the worst direction
// is in `part`. A direction that the whole hardly resists counts as not resisted.
float least_share(const Scatter<double>& part, const Scatter<double>& whole) {
  constexpr double kNegligibleShare = 1e-3;
  const PrincipalAxes axes = principal_axes(whole);
  const double floor = kNegligibleShare * (axes.values[0] + axes.values[1] + axes.values[2]);
  glm::dmat3 inverse_root(0);
  for (size_t j = 0; j < 3; ++j) {
    const DVec3 axis(axes.vectors[j]);
    inverse_root += glm::outerProduct(axis, axis) / std::sqrt(std::max<double>(axes.values[j], 0) + floor);
  }
  const glm::dmat3 relative = inverse_root * matrix_of(part) * inverse_root;
  return std::clamp(principal_axes(scatter_of(relative)).values[0], 0.0f, 1.0f);
}

}  // namespace

float typical_spacing(const BucketGrid& reference) {
  constexpr size_t kSamples = 20'000;
  constexpr size_t kNeighbours = 8;
  const size_t stride = std::max<size_t>(reference.size() / kSamples, 1);
  auto distances = parallel_map(div_ceil(reference.size(), stride), [&](size_t i) {
    std::array<Neighbour, kNeighbours> nearest;
    for (const Neighbour& other : reference.neighbours_of(static_cast<uint32_t>(i * stride), nearest)) {
      if (other.distance_squared > 0) return std::sqrt(other.distance_squared);
    }
    return 0.0f;
  });
  std::erase(distances, 0.0f);
  if (distances.empty()) return 0;
  const auto middle = distances.begin() + distances.size() / 2;
  std::ranges::nth_element(distances, middle, total_less);
  return *middle;
}

FitCheck check_fit(std::span<const Vec3> samples, const BucketGrid& reference, const RigidTransform& fit,
                   const RigidTransform& restarted, float overlap) {
  constexpr float kLeastSpacing = 1e-6f;
  FitCheck check{.spacing = std::max(typical_spacing(reference), kLeastSpacing),
                 .expected = std::clamp(overlap, 0.0f, 1.0f)};
  check.restart_limit = kRestartSpacings * check.spacing;
  if (samples.size() <= kPatchNeighbours || reference.size() <= kPatchNeighbours) return check;

  const auto placed = parallel_map(samples.size(), [&](size_t i) { return fit.apply(samples[i]); });
  const BucketGrid layer(placed);
  const auto facts = parallel_map(layer.size(), [&](size_t slot) {
    return facts_of(layer, static_cast<uint32_t>(slot), reference, check.spacing);
  });

  Moments spread;
  for (const Vec3 position : placed) spread.add(DVec3(position));
  const auto covariance = spread.covariance();
  const double radius = std::sqrt(covariance.squares.x + covariance.squares.y + covariance.squares.z);
  Resistance whole;
  Resistance held;
  size_t on_reference = 0;
  for (size_t slot = 0; slot < layer.size(); ++slot) {
    const Vec3 lever((DVec3(layer.position(static_cast<uint32_t>(slot))) - spread.mean()) / std::max(radius, 1e-9));
    whole.add(facts[slot].normal, lever);
    if (!facts[slot].on_reference) continue;
    held.add(facts[slot].normal, lever);
    ++on_reference;
  }
  check.on_reference = static_cast<float>(on_reference) / static_cast<float>(layer.size());
  check.holding = std::min(least_share(held.shift, whole.shift), least_share(held.turn, whole.turn));

  double shift = 0;
  for (const Vec3 sample : samples) shift += length_squared(DVec3(restarted.apply(sample)) - DVec3(fit.apply(sample)));
  check.restart_shift = static_cast<float>(std::sqrt(shift / static_cast<double>(samples.size())));
  return check;
}

}  // namespace qeb
