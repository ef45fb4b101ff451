#include "core/segment/segment.h"

#include "base/parallel_sort.h"
#include "core/grid/quantile.h"
#include "core/segment/seg_reps.h"

namespace qeb {
namespace {

// A segment bends no further than 70 degrees from its seed.
constexpr float kSeedCosine = 0.34202015f;
constexpr int kAbsorptionPasses = 3;
constexpr float kDegenerateShare = 0.6f;

struct GrowthLimits {
  float min_cosine;     // Between neighbouring normals.
  float max_curvature;  // Of a representative that extends its segment.
  float colour_tol;
};

GrowthLimits growth_limits(const SegReps& reps, const SegParams& params) {
  const float widest = to_radians(params.angle_deg);
  if (!params.adaptive) return {std::cos(widest), params.curvature, params.colour_tol};
  auto variations = reps.rep_grid.map_points(0.0f, [&](GridPoint rep) { return normal_variation_at(reps, rep.index); });
  const float angle = std::min(std::max(quantile(variations, 0.55f), to_radians(2.5f)), widest);
  return {std::cos(angle), std::clamp(reps.median_curvature, 0.008f, 0.05f), params.colour_tol};
}

// Labels every representative, growing each segment from the flattest one still free.
std::vector<uint32_t> grow_segments(const SegReps& reps, const GrowthLimits& limits) {
  const auto& fits = reps.fits;
  auto seeds =
      parallel_map(fits.size(), [&](size_t i) { return uint64_t{total_order_key(fits[i].curvature)} << 32 | i; });
  parallel_sort(seeds);

  const auto continues = [&](uint32_t seed, uint32_t from, uint32_t to) {
    return std::abs(glm::dot(fits[from].normal, fits[to].normal)) >= limits.min_cosine &&
           std::abs(glm::dot(fits[seed].normal, fits[to].normal)) >= kSeedCosine &&
           (reps.colours.empty() || glm::distance(reps.colours[from], reps.colours[to]) <= limits.colour_tol);
  };
  std::vector<uint32_t> labels(fits.size(), kNoIndex);
  std::vector<uint32_t> front;
  uint32_t label = 0;
  for (const uint32_t seed : seeds) {
    if (labels[seed] != kNoIndex) continue;
    labels[seed] = label;
    for (front.push_back(seed); !front.empty();) {
      const uint32_t from = front.back();
      front.pop_back();
      reps.for_each_neighbour(from, [&](uint32_t to) {
        if (labels[to] != kNoIndex || !continues(seed, from, to)) return;
        labels[to] = label;
        if (fits[to].curvature <= limits.max_curvature) front.push_back(to);
      });
    }
    ++label;
  }
  return labels;
}

void absorb_small_segments(const SegReps& reps, uint64_t min_reps, std::vector<uint32_t>& labels) {
  const std::vector<uint32_t> sizes = count_labels(labels, labels.size());
  for (int pass = 0; pass < kAbsorptionPasses; ++pass) {
    labels = reps.rep_grid.map_points(0u, [&](GridPoint rep) {
      if (sizes[labels[rep.index]] >= min_reps) return labels[rep.index];
      std::vector<uint32_t> around;
      reps.for_each_neighbour(rep.index, [&](uint32_t other) {
        if (sizes[labels[other]] >= min_reps) around.push_back(labels[other]);
      });
      return around.empty() ? labels[rep.index] : commonest(around);
    });
  }
}

}  // namespace

float normal_variation_at(const SegReps& reps, uint32_t rep) {
  float sum = 0;
  uint32_t count = 0;
  reps.for_each_neighbour(rep, [&](uint32_t other) {
    sum += std::acos(std::min(std::abs(glm::dot(reps.fits[rep].normal, reps.fits[other].normal)), 1.0f));
    ++count;
  });
  return count > 0 ? sum / count : 0;
}

float largest_label_share(std::span<const uint32_t> labels, size_t count) {
  if (labels.empty()) return 0;
  return static_cast<float>(std::ranges::max(count_labels(labels, count))) / static_cast<float>(labels.size());
}

Segmentation label_segments(Positions points, const SegReps& reps, const SegParams& params, Progress* progress) {
  report(progress, SegMilestone::Fits);
  const GrowthLimits limits = growth_limits(reps, params);
  report(progress, SegMilestone::Thresholds);
  std::vector<uint32_t> rep_labels = grow_segments(reps, limits);
  report(progress, SegMilestone::Growth);
  absorb_small_segments(reps, params.min_segment_reps, rep_labels);
  report(progress, SegMilestone::Absorption);

  Segmentation segmentation{.count = std::max<size_t>(renumber_by_first_use(rep_labels, rep_labels.size()), 1)};
  segmentation.largest_share = largest_label_share(rep_labels, segmentation.count);
  segmentation.labels = parallel_map(points.size(), [&](size_t i) {
    const auto nearest = nearest_in_grid(reps.rep_grid, points[i]);
    return at_or(rep_labels, nearest ? *nearest : rep_index_at(reps, points[i]).value_or(0), 0);
  });
  report(progress, SegMilestone::Labels);
  return segmentation;
}

Segmentation segment_points(Positions points, std::span<const Vec3> colours, const SegParams& params,
                            Progress* progress) {
  if (points.empty()) return {};
  return label_segments(points, build_seg_reps(points, colours, params, progress), params, progress);
}

Segmentation segment_with_retry(Positions points, std::span<const Vec3> colours, const SegParams& params,
                                Progress* progress) {
  if (points.empty()) return {};
  SegReps reps = build_seg_reps(points, colours, params, progress);
  Segmentation first = label_segments(points, reps, params, progress);
  if (first.largest_share < kDegenerateShare || !params.adaptive) return first;

  SegParams tighter = params;
  tighter.angle_deg = std::max(0.5f * params.angle_deg, 4.0f);
  tighter.curvature = std::max(0.6f * params.curvature, 0.01f);
  tighter.adaptive = false;
  // The retry works at the searched cell, so fits that were never coarsened serve it as they are.
  if (reps.iterations > 1) {
    reps = {};
    reps = build_seg_reps(points, colours, tighter, progress);
  }
  report(progress, SegMilestone::CellSearch);
  Segmentation second = label_segments(points, reps, tighter, progress);
  return std::move(second.largest_share < first.largest_share && second.count > first.count ? second : first);
}

}  // namespace qeb
