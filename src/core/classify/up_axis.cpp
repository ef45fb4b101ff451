#include "core/classify/up_axis.h"

#include "base/parallel.h"
#include "core/segment/features.h"

namespace qeb {
namespace {

constexpr size_t kSampleSize = 2'000'000;

bool lies_flat(const SegmentFeatures& segment) {
  return segment.count > 0 && segment.horizontality > 0.85f && segment.flatness > 0.55f;
}

float flat_evidence(std::span<const SegmentFeatures> features) {
  float evidence = 0;
  for (const SegmentFeatures& segment : features) {
    if (lies_flat(segment)) evidence += std::max(segment.horizontal_extent, 0.001f) * segment.count;
  }
  return evidence;
}

bool dominant_plane_is_overhead(std::span<const SegmentFeatures> features) {
  const auto weight = [](const SegmentFeatures& segment) { return segment.count * segment.horizontal_extent; };
  const SegmentFeatures* dominant = nullptr;
  for (const SegmentFeatures& segment : features) {
    if (lies_flat(segment) && (!dominant || weight(segment) >= weight(*dominant))) dominant = &segment;
  }
  const auto height = [](const SegmentFeatures& segment) { return segment.height_mean; };
  return dominant && dominant->height_mean > (bulk_low(features, height) + bulk_high(features, height)) * 0.5f;
}

template <class T>
std::vector<T> thinned(std::span<const T> values, size_t step) {
  return parallel_map(div_ceil(values.size(), step), [&](size_t i) { return values[i * step]; });
}

}  // namespace

Vec3 up_axis_from_segments(Positions points, std::span<const Vec3> colours, std::span<const uint32_t> labels,
                           size_t seg_count) {
  constexpr std::array<Vec3, 3> kAxes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const auto features = parallel_map(
      kAxes.size(), [&](size_t axis) { return segment_features(points, colours, labels, seg_count, kAxes[axis]); }, 1);
  const size_t best = std::ranges::max_element(features, {}, flat_evidence) - features.begin();
  return dominant_plane_is_overhead(features[best]) ? -kAxes[best] : kAxes[best];
}

Vec3 detect_up_axis(Positions points, std::span<const Vec3> colours, std::span<const uint32_t> labels,
                    size_t seg_count) {
  const size_t step = points.size() / kSampleSize;
  if (step < 2) return up_axis_from_segments(points, colours, labels, seg_count);
  return up_axis_from_segments(thinned(points, step), thinned(colours, step), thinned(labels, step), seg_count);
}

}  // namespace qeb
