#pragma once

#include "core/grid/cell_index.h"
#include "core/segment/up_frame.h"

namespace qeb {

// The shape and place of one segment. Heights and spans are taken in the up frame; the shape measures lie in 0..1 and
// come from the covariance's eigenvalues l_min <= l_mid <= l_max.
struct SegmentFeatures {
  uint64_t count = 0;
  Vec3 centroid{};
  Vec3 normal{};
  float planarity = 0;      // (l_mid - l_min) / l_max
  float linearity = 0;      // (l_max - l_mid) / l_max
  float flatness = 0;       // 1 - l_min / l_mid
  float horizontality = 0;  // |normal . up|
  float height_min = 0;
  float height_mean = 0;
  float height_max = 0;
  float horizontal_extent = 0;  // The longer of the two spans in plan.
  float vertical_extent = 0;
  Vec3 mean_colour{};
  Vec3 frame_min{};
  Vec3 frame_max{};

  Bounds frame_box() const { return {frame_min, frame_max}; }
};

// One record per segment, and at least one; none if the three lists differ in length. Points that are not finite, or
// whose label is out of range, are left out.
std::vector<SegmentFeatures> segment_features(Positions points, std::span<const Vec3> colours,
                                              std::span<const uint32_t> labels, size_t segment_count, Vec3 up);

// The same without colours.
std::vector<SegmentFeatures> segment_features(Positions points, std::span<const uint32_t> labels, size_t segment_count,
                                              Vec3 up);

// For every segment, in ascending order, those whose boxes lie within `gap` of its own on every axis. Above 150,000
// segments all lists are empty.
std::vector<std::vector<size_t>> segment_region_graph(std::span<const SegmentFeatures> features, float gap);

// The floor, ceiling and footprint of a scene, from quantiles that ignore stray segments.
struct SceneLevels {
  uint64_t total_points;
  float axis1_low;
  float axis1_high;
  float axis2_low;
  float axis2_high;
  float floor;
  float ceiling;
  float height;    // From floor to ceiling. This and the next two are at least 0.001.
  float diagonal;  // Of the footprint.
  float scale;     // The diagonal in space.
};

SceneLevels floor_ceiling_levels(std::span<const SegmentFeatures> features);

// Where the bulk of the points begins (or ends) by a measure of their segments: its 2 % (or 98 %) quantile.
float bulk_low(std::span<const SegmentFeatures> features, FunctionRef<float(const SegmentFeatures&)> measure);
float bulk_high(std::span<const SegmentFeatures> features, FunctionRef<float(const SegmentFeatures&)> measure);

}  // namespace qeb
