#pragma once

// Unsupervised segmentation: splits a cloud into smoothly connected surfaces by growing regions over its voxel
// representatives. It cannot fail and runs to its end; it reports in thousandths to a `Progress`, if given one.

#include "base/progress.h"
#include "core/grid/cell_index.h"

namespace qeb {

// The defaults are the coarse preset.
struct SegParams {
  // In the plane fit of one representative; up to 16 times as many where those lie along a line.
  uint64_t max_neighbours = 30;
  uint64_t min_segment_reps = 40;  // Smaller segments are absorbed by their neighbours.
  uint64_t target_reps = 1'500'000;
  float angle_deg = 18;      // Between neighbouring normals of a segment; with `adaptive`, its upper bound.
  float curvature = 0.10f;   // The most at which a segment keeps growing; unused with `adaptive`.
  float colour_tol = 0.22f;  // Between neighbouring mean colours of a segment.
  bool adaptive = true;      // Takes the thresholds and the cell from the data, and allows a retry.
  bool use_colour = false;
};

inline constexpr SegParams kCoarseSegParams{};
inline constexpr SegParams kFineSegParams{
    .min_segment_reps = 20, .target_reps = 3'000'000, .angle_deg = 13, .curvature = 0.08f, .colour_tol = 0.14f};

struct Segmentation {
  std::vector<uint32_t> labels;  // Per point, below `count`. A point that is not finite has 0.
  uint64_t count = 0;
  float largest_share = 0;  // Of the representatives, in the largest segment.
};

// The cell at which a rough surface stops being coarsened: QEB_SEG_MAX_VOXEL.
float seg_max_voxel();

// `colours` (0..1) take part if `use_colour` is on and every point has one.
Segmentation segment_points(Positions points, std::span<const Vec3> colours, const SegParams& params,
                            Progress* progress = nullptr);

inline Segmentation segment_points_plain(Positions points, const SegParams& params) {
  return segment_points(points, {}, params);
}

// Where one segment swallows most of the scene, tries again with tighter, fixed thresholds and keeps the better.
Segmentation segment_with_retry(Positions points, std::span<const Vec3> colours, const SegParams& params,
                                Progress* progress = nullptr);

// The share of the labels that the commonest one has; 0 for none. Every label is below `count`.
float largest_label_share(std::span<const uint32_t> labels, size_t count);

}  // namespace qeb
