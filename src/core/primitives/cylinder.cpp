#include "core/primitives/cylinder.h"

#include <fmt/ranges.h>

#include <numeric>

#include "base/log.h"
#include "core/grid/interval.h"

namespace qeb {
namespace {

struct ReasonInfo {
  std::string_view name;
  uint32_t CylinderTally::* counter;
};

constexpr ReasonInfo kReasons[] = {
    {"radius", &CylinderTally::radius},   {"coverage", &CylinderTally::coverage}, {"gap", &CylinderTally::gap},
    {"entropy", &CylinderTally::entropy}, {"residual", &CylinderTally::residual}, {"inliers", &CylinderTally::inliers},
    {"extent", &CylinderTally::other},    {"accepted", &CylinderTally::accepted},
};

// Two unit vectors across an axis.
struct CrossSection {
  Vec3 u;
  Vec3 v;

  explicit CrossSection(Vec3 axis) {
    const auto across_x = std::abs(axis.z) < 0.9f ? try_normalize(glm::cross(Vec3(1, 0, 0), axis)) : std::nullopt;
    u = across_x ? *across_x : glm::normalize(glm::cross(Vec3(0, 1, 0), axis));
    v = glm::cross(axis, u);
  }

  Vec2 project(Vec3 offset) const { return {glm::dot(offset, u), glm::dot(offset, v)}; }
};

std::optional<Vec3> cylinder_axis(std::span<const uint32_t> members, const RegionMoments& moments,
                                  const RepGeometry& geometry) {
  constexpr float kMinWireLinearity = 0.9f;
  const Vec3 reference = geometry.coarse[members.front()].direction;
  Vec3 directions{};
  double linearities = 0;
  for (const uint32_t rep : members) {
    const auto& [direction, linearity] = geometry.coarse[rep];
    directions += glm::dot(direction, reference) < 0 ? -direction : direction;
    linearities += linearity;
  }
  const float linearity = linearities / members.size();

  const PrincipalAxes fan = principal_axes(moments.normals);
  const float along = fan.values[0] / std::max(fan.values[2], 1e-12f);
  const float around = fan.values[1] / std::max(fan.values[2], 1e-12f);
  const bool thick = along <= 0.35f && around >= 0.25f;
  if (prim_debug_enabled()) {
    log::plain("  propose: reps={} lam0/lam2={:.4f} lam1/lam2={:.4f} lin={:.3f} thick={}", members.size(), along,
               around, linearity, thick);
  }
  if (thick) return fan.vectors[0];
  return linearity >= kMinWireLinearity ? try_normalize(directions) : std::nullopt;
}

// The counts of points in equal sectors around the axis.
class Sectors {
 public:
  static constexpr size_t kCount = 24;

  explicit Sectors(size_t sample_count) : min_points_(std::max<size_t>(3, sample_count / 200)) {}

  void add(Vec2 radial) {
    ++counts_[std::min(saturate_cast<size_t>((std::atan2(radial.y, radial.x) + kPi) / kTau * kCount), kCount - 1)];
  }

  size_t occupied() const {
    return std::ranges::count_if(counts_, [&](uint32_t count) { return count >= min_points_; });
  }

  // The length of the second longest run of empty sectors. The longest is the side that the scanner did not see.
  size_t second_gap() const {
    const size_t start = std::ranges::max_element(counts_) - counts_.begin();
    std::array<size_t, kCount + 1> runs{};
    size_t run = 0;
    for (size_t step = 1; step < kCount; ++step) {
      if (counts_[(start + step) % kCount] >= min_points_) {
        ++run;
      } else {
        ++runs[run];
      }
    }
    std::ranges::sort(runs, std::greater());
    return runs[1];
  }

  // 1 when the occupied sectors hold equal counts.
  float evenness() const {
    const auto total = static_cast<float>(std::reduce(counts_.begin(), counts_.end()));
    float entropy = 0;
    for (const uint32_t count : counts_) {
      if (count >= min_points_) entropy -= count / total * std::log(count / total);
    }
    return entropy / std::log(static_cast<float>(occupied()));
  }

  void trace(size_t sample_count, float radius) const {
    log::plain("    verify: pts={} r={:.3f} min_pts={} occ={} gap={} bins=[{}]", sample_count, radius, min_points_,
               occupied(), second_gap(), fmt::join(counts_, ", "));
  }

 private:
  size_t min_points_;
  std::array<uint32_t, kCount> counts_{};
};

}  // namespace

std::string_view cylinder_reason_name(CylinderReason reason) { return at(kReasons, std::to_underlying(reason)).name; }

void count_cylinder_reason(CylinderTally& tally, CylinderReason reason) {
  ++(tally.*at(kReasons, std::to_underlying(reason)).counter);
}

float radial_error(const CylinderFit& cylinder, Vec3 position) {
  const Vec3 offset = position - cylinder.point;
  return glm::length(offset - glm::dot(offset, cylinder.axis) * cylinder.axis) - cylinder.radius;
}

std::optional<CylinderFit> fit_cylinder(std::span<const uint32_t> members, const RegionMoments& moments, Positions reps,
                                        const RepGeometry& geometry) {
  constexpr size_t kMinReps = 8;
  if (members.size() < kMinReps) return std::nullopt;
  const auto axis = cylinder_axis(members, moments, geometry);
  if (!axis) return std::nullopt;

  // Kåsa's circle: the regression of x² + y² on x and y has twice the centre for its slope.
  const CrossSection section(*axis);
  const Vec3 centroid = moments.centroid();
  Moments lifted;
  for (const uint32_t rep : members) {
    const DVec2 across = section.project(reps[rep] - centroid);
    lifted.add({across, length_squared(across)});
  }
  const auto [squares, products] = lifted.covariance();
  const double determinant = squares.x * squares.y - products[0] * products[0];
  if (std::abs(determinant) < 1e-12) return std::nullopt;
  const DVec2 centre =
      DVec2(squares.y * products[1] - products[0] * products[2], squares.x * products[2] - products[0] * products[1]) /
      (2 * determinant);
  const double radius_squared = lifted.mean().z - 2 * glm::dot(centre, DVec2(lifted.mean())) + length_squared(centre);
  if (!std::isnormal(radius_squared) || radius_squared < 0) return std::nullopt;

  const Vec2 offset = centre;
  return CylinderFit{*axis, centroid + offset.x * section.u + offset.y * section.v,
                     static_cast<float>(std::sqrt(radius_squared))};
}

CylinderVerdict test_cylinder(const CylinderFit& cylinder, Positions samples, const CylinderLimits& limits) {
  using enum CylinderReason;
  constexpr size_t kMinSamples = 16;
  constexpr size_t kMinOccupiedSectors = 8;
  constexpr size_t kMaxSecondGap = 2;
  constexpr float kMinEvenness = 0.85f;
  constexpr float kMinInlierShare = 0.85f;

  if (!Interval{limits.min_radius, limits.max_radius}.contains(cylinder.radius)) return {Radius};
  if (samples.size() < kMinSamples) return {Extent};

  const CrossSection section(cylinder.axis);
  const float band = std::max(0.12f * cylinder.radius, 1.5f * limits.spacing);
  Sectors sectors(samples.size());
  Interval along;
  double squared_errors = 0;
  size_t inliers = 0;
  for (const Vec3 sample : samples) {
    const Vec3 offset = sample - cylinder.point;
    const Vec2 radial = section.project(offset);
    const float distance = glm::length(radial);
    const float error = distance - cylinder.radius;
    if (distance > 1e-6f) sectors.add(radial);
    along.add(glm::dot(offset, cylinder.axis));
    squared_errors += error * error;
    inliers += std::abs(error) <= band;
  }
  const float rms = std::sqrt(squared_errors / samples.size());

  if (sectors.occupied() < kMinOccupiedSectors) return {Coverage};
  if (prim_debug_enabled()) sectors.trace(samples.size(), cylinder.radius);
  if (sectors.second_gap() > kMaxSecondGap) return {Gap};
  if (sectors.evenness() < kMinEvenness) return {Entropy};
  if (rms > band) return {Residual};
  if (inliers < kMinInlierShare * samples.size()) return {Inliers};
  if (along.length() < 4 * std::max(cylinder.radius, limits.cell)) return {Extent};
  return {Accepted, rms};
}

}  // namespace qeb
