#include "core/lod/spacing.h"

#include <algorithm>
#include <vector>

#include "core/grid/eigen.h"

namespace qeb {
namespace {

constexpr size_t kMinPoints = 8;
constexpr float kMinLength = 1e-6f;

// The width of a uniform spread over its standard deviation: 2√3.
constexpr float kWidthPerDeviation = 3.4641016f;

// A patch is a line or a surface when its next extent is below this share of the one before.
constexpr float kLinearRatio = 0.08f;
constexpr float kPlanarRatio = 0.2f;

// Duplicates and clumps leave bins empty; the spacing is stretched to make up for that, within these limits.
constexpr float kMinOccupancy = 0.02f;
constexpr float kMaxLinearStretch = 4;
constexpr float kMaxPlanarStretch = 3;

SymMatrix3 covariance_of(std::span<const Vec3> positions) {
  const auto count = static_cast<double>(positions.size());
  DVec3 mean{};
  for (const Vec3 position : positions) mean += DVec3(position);
  mean /= count;

  DVec3 squares{};
  DVec3 products{};
  for (const Vec3 position : positions) {
    const DVec3 d = DVec3(position) - mean;
    squares += d * d;
    products += DVec3(d.x * d.y, d.x * d.z, d.y * d.z);
  }
  const Vec3 diagonal(squares / count);
  const Vec3 mixed(products / count);
  return {{{diagonal.x, mixed.x, mixed.y}, {mixed.x, diagonal.y, mixed.z}, {mixed.y, mixed.z, diagonal.z}}};
}

size_t count_distinct(std::vector<IVec2>& bins, IVec2 lowest, IVec2 highest) {
  constexpr uint64_t kMaxFlagsPerBin = 16;
  const auto columns = static_cast<uint64_t>(int64_t{highest.x} - lowest.x + 1);
  const uint64_t area = saturating_mul(columns, int64_t{highest.y} - lowest.y + 1);
  if (area > kMaxFlagsPerBin * bins.size()) {
    std::ranges::sort(bins, {}, [](IVec2 bin) { return std::pair(bin.x, bin.y); });
    return std::unique(bins.begin(), bins.end()) - bins.begin();
  }
  std::vector<uint8_t> seen(area);
  size_t distinct = 0;
  for (const IVec2 bin : bins) {
    distinct += !std::exchange(seen[(int64_t{bin.y} - lowest.y) * columns + (int64_t{bin.x} - lowest.x)], 1);
  }
  return distinct;
}

// The bins of size `step` along the two axes that hold a point, as a share of the number of points.
float occupancy(std::span<const Vec3> positions, Vec3 first_axis, Vec3 second_axis, float step) {
  std::vector<IVec2> bins(positions.size());
  IVec2 lowest(INT32_MAX);
  IVec2 highest(INT32_MIN);
  for (size_t i = 0; i < bins.size(); ++i) {
    const IVec2 bin = bins[i] = {saturate_cast<int32_t>(glm::dot(positions[i], first_axis) / step),
                                 saturate_cast<int32_t>(glm::dot(positions[i], second_axis) / step)};
    lowest = {std::min(lowest.x, bin.x), std::min(lowest.y, bin.y)};
    highest = {std::max(highest.x, bin.x), std::max(highest.y, bin.y)};
  }
  const auto distinct = static_cast<float>(count_distinct(bins, lowest, highest));
  return std::clamp(distinct / static_cast<float>(positions.size()), kMinOccupancy, 1.0f);
}

}  // namespace

LocalSpacing estimate_local_spacing(std::span<const Vec3> positions) {
  if (positions.size() < kMinPoints) return {SpreadKind::TooFew, 0};
  const auto count = static_cast<float>(positions.size());
  const Eigen3 axes = eigen_sym3(covariance_of(positions)).descending();
  const auto extent = [&](int rank) {
    return std::fmax(std::sqrt(std::fmax(axes.values[rank], 0.0f)) * kWidthPerDeviation, kMinLength);
  };
  const float length = extent(0);
  const float width = extent(1);
  const float depth = extent(2);

  if (kLinearRatio * length > width) {
    const float step = std::max(length / count, kMinLength);
    const float stretch = 1 / occupancy(positions, axes.vectors[0], Vec3(0), step);
    return {SpreadKind::Linear, step * std::min(stretch, kMaxLinearStretch)};
  }
  if (kPlanarRatio * width > depth) {
    const float step = std::max(std::sqrt(length * width / count), kMinLength);
    const float stretch = 1 / std::sqrt(occupancy(positions, axes.vectors[0], axes.vectors[1], step));
    return {SpreadKind::Planar, step * std::min(stretch, kMaxPlanarStretch)};
  }
  return {SpreadKind::Volumetric, std::cbrt(length * width * depth / count)};
}

}  // namespace qeb
