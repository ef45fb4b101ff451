#include "core/segment/features.h"

#include "base/parallel.h"
#include "core/grid/principal_axes.h"
#include "core/grid/quantile.h"

namespace qeb {
namespace {

constexpr float kMinLength = 0.001f;
constexpr float kBulkLow = 0.02f;
constexpr float kBulkHigh = 0.98f;

struct SegmentSums {
  Moments moments;
  DVec3 colour{};
  Bounds frame_box;
};

SegmentFeatures describe(const SegmentSums& sums, const UpFrame& frame) {
  const PrincipalAxes axes = principal_axes(sums.moments.covariance());
  const float smallest = std::max(axes.values[0], 0.0f);
  const float middle = std::max(axes.values[1], 0.0f);
  const float largest = std::max(axes.values[2], 1e-12f);

  SegmentFeatures segment{.count = sums.moments.count(), .normal = axes.normal()};
  segment.planarity = std::clamp((middle - smallest) / largest, 0.0f, 1.0f);
  segment.linearity = std::clamp((largest - middle) / largest, 0.0f, 1.0f);
  segment.flatness = std::clamp(1 - smallest / std::max(middle, 1e-9f), 0.0f, 1.0f);
  segment.horizontality = std::min(std::abs(frame.height(segment.normal)), 1.0f);
  if (segment.count == 0) return segment;

  segment.centroid = sums.moments.mean();
  segment.mean_colour = sums.colour / static_cast<double>(segment.count);
  segment.frame_min = sums.frame_box.min;
  segment.frame_max = sums.frame_box.max;
  segment.height_min = segment.frame_min.z;
  segment.height_mean = frame.height(segment.centroid);
  segment.height_max = segment.frame_max.z;
  const Vec3 spans = sums.frame_box.size();
  segment.horizontal_extent = std::max(spans.x, spans.y);
  segment.vertical_extent = spans.z;
  return segment;
}

std::vector<WeightedValue> weighted_by_count(std::span<const SegmentFeatures> features,
                                             FunctionRef<float(const SegmentFeatures&)> measure) {
  std::vector<WeightedValue> values;
  for (const SegmentFeatures& segment : features) {
    if (segment.count > 0) values.push_back({measure(segment), static_cast<float>(segment.count)});
  }
  return values;
}

// The heights of the flat level segments, weighted by size; of all segments where there are not two such.
std::vector<WeightedValue> level_heights(std::span<const SegmentFeatures> features) {
  std::vector<WeightedValue> heights;
  for (const SegmentFeatures& segment : features) {
    if (segment.count > 0 && segment.horizontality > 0.8f && segment.flatness > 0.55f) {
      heights.push_back({segment.height_mean, std::max(segment.horizontal_extent, kMinLength) * segment.count});
    }
  }
  if (heights.size() >= 2) return heights;
  return weighted_by_count(features, [](const auto& segment) { return segment.height_mean; });
}

std::vector<SegmentFeatures> describe_all(Positions points, std::span<const Vec3> colours,
                                          std::span<const uint32_t> labels, size_t segment_count, Vec3 up) {
  if (labels.size() != points.size()) return {};
  const UpFrame frame = up_frame(up);
  std::vector<SegmentSums> sums(std::max<size_t>(segment_count, 1));
  for (size_t i = 0; i < points.size(); ++i) {
    if (labels[i] >= sums.size() || !is_finite(points[i])) continue;
    SegmentSums& segment = sums[labels[i]];
    segment.moments.add(points[i]);
    segment.frame_box.add(frame.coordinates(points[i]));
    if (!colours.empty()) segment.colour += DVec3(colours[i]);
  }
  return parallel_map(sums.size(), [&](size_t i) { return describe(sums[i], frame); });
}

}  // namespace

std::vector<SegmentFeatures> segment_features(Positions points, std::span<const Vec3> colours,
                                              std::span<const uint32_t> labels, size_t segment_count, Vec3 up) {
  if (colours.size() != points.size()) return {};
  return describe_all(points, colours, labels, segment_count, up);
}

std::vector<SegmentFeatures> segment_features(Positions points, std::span<const uint32_t> labels, size_t segment_count,
                                              Vec3 up) {
  return describe_all(points, {}, labels, segment_count, up);
}

float bulk_low(std::span<const SegmentFeatures> features, FunctionRef<float(const SegmentFeatures&)> measure) {
  return weighted_quantile(weighted_by_count(features, measure), kBulkLow);
}

float bulk_high(std::span<const SegmentFeatures> features, FunctionRef<float(const SegmentFeatures&)> measure) {
  return weighted_quantile(weighted_by_count(features, measure), kBulkHigh);
}

SceneLevels floor_ceiling_levels(std::span<const SegmentFeatures> features) {
  SceneLevels levels{};
  for (const SegmentFeatures& segment : features) levels.total_points += segment.count;
  levels.axis1_low = bulk_low(features, [](const auto& segment) { return segment.frame_min.x; });
  levels.axis1_high = bulk_high(features, [](const auto& segment) { return segment.frame_max.x; });
  levels.axis2_low = bulk_low(features, [](const auto& segment) { return segment.frame_min.y; });
  levels.axis2_high = bulk_high(features, [](const auto& segment) { return segment.frame_max.y; });

  const auto heights = level_heights(features);
  levels.floor = weighted_quantile(heights, kBulkLow);
  levels.ceiling = weighted_quantile(heights, kBulkHigh);
  levels.height = std::max(levels.ceiling - levels.floor, kMinLength);
  levels.diagonal =
      std::max(std::hypot(levels.axis1_high - levels.axis1_low, levels.axis2_high - levels.axis2_low), kMinLength);
  levels.scale = std::hypot(levels.height, levels.diagonal);
  return levels;
}

}  // namespace qeb
