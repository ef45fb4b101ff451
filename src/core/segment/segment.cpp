#include "core/segment/segment.h"

#include "base/parallel_sort.h"
#include "core/analyze/bucket_grid.h"
#include "core/grid/principal_axes.h"
#include "core/grid/quantile.h"
#include "core/grid/union_find.h"
#include "core/segment/seg_reps.h"

namespace qeb {
namespace {

// A segment bends no further than 70 degrees from its seed.
constexpr float kSeedCosine = 0.34202015f;
constexpr int kAbsorptionPasses = 3;
constexpr float kDegenerateShare = 0.6f;

// A representative within this many noise widths of a segment's plane lies on it, as a sensor's noise puts it.
constexpr float kNoiseWidths = 3;
// A neighbourhood with more than this share of its variance off its plane is no plane, and its scatter no noise.
constexpr float kPlanarCurvature = 0.05f;
// On a surface without noise, within this share of the typical neighbourhood's reach.
constexpr float kLeastToleranceShare = 0.05f;
// A representative on the plane joins it while its normal is nearer the plane's than a crossing plane's.
const float kOnPlaneCosine = std::cos(to_radians(45.0f));
// A line grows along itself: a step to a parallel line beside it is not one.
const float kAlongLineCosine = std::cos(to_radians(30.0f));
// Below this many representatives a segment has no plane of its own yet: it takes its seed's.
constexpr uint64_t kLeastPlaneReps = 6;
// Two neighbouring planes are one where the smaller lies within this many tolerances of the larger.
constexpr float kMergeTolerances = 2;
// A segment is a plane where it is thinner than this share of its narrower width.
constexpr float kFlatShare = 0.1f;
// A small segment joins a neighbour that it touches where it lies, on average, within this many times the neighbour's
// scatter from the neighbour's plane, and one that a gap parts it from within `kMergeTolerances` of them.
constexpr float kTouchingScatters = 3;
// A small segment that touches no large one is absorbed across a gap of up to this many times its longest links.
constexpr float kGapLinks = 2;

struct GrowthLimits {
  float min_cosine;     // Between neighbouring normals.
  float max_curvature;  // Of a representative that extends its segment along a bend.
  float colour_tol;
  float plane_tolerance;  // Of a representative's distance from the plane of its segment.
};

GrowthLimits growth_limits(const SegReps& reps, const SegParams& params) {
  const float widest = to_radians(params.angle_deg);
  const float tolerance = std::max(kNoiseWidths * reps.noise, kLeastToleranceShare * reps.typical_reach);
  if (!params.adaptive) return {std::cos(widest), params.curvature, params.colour_tol, tolerance};
  auto variations = parallel_map(reps.reps.size(), [&](size_t i) { return normal_variation_at(reps, i); });
  const float angle = std::min(std::max(quantile(variations, 0.55f), to_radians(2.5f)), widest);
  return {std::cos(angle), std::clamp(reps.median_curvature, 0.008f, 0.05f), params.colour_tol, tolerance};
}

// A plane through a set of representatives, least squares.
struct Plane {
  Vec3 normal{0, 0, 1};
  Vec3 centre{};
  float rms = kInfinity;  // Of the distances from it.
  uint64_t count = 0;
  float width = 0;  // The root mean square spread across its narrower direction in the plane.
  Scatter<float> covariance;

  float distance(Vec3 position) const { return std::abs(glm::dot(normal, position - centre)); }

  // The root mean square distance from this plane of the representatives of `other`.
  float rms_distance_of(const Plane& other) const {
    const Vec3 n = normal;
    const Vec3 squares = other.covariance.squares;
    const Vec3 products = other.covariance.products;
    const float across = n.x * n.x * squares.x + n.y * n.y * squares.y + n.z * n.z * squares.z +
                         2 * (n.x * n.y * products.x + n.x * n.z * products.y + n.y * n.z * products.z);
    const float offset = glm::dot(n, other.centre - centre);
    return std::sqrt(std::max(across, 0.0f) + offset * offset);
  }
};

Plane plane_of(const Moments& moments) {
  const Scatter<double> covariance = moments.covariance();
  const PrincipalAxes axes = principal_axes(covariance);
  return {axes.normal(),
          Vec3(moments.mean()),
          std::sqrt(std::max(axes.values[0], 0.0f)),
          moments.count(),
          std::sqrt(std::max(axes.values[1], 0.0f)),
          {Vec3(covariance.squares), Vec3(covariance.products)}};
}

// The plane of a segment as it grows, fitted again whenever it has grown by an eighth.
class GrowingPlane {
 public:
  void start(Vec3 position, Vec3 normal) {
    moments_ = {};
    plane_ = {normal, position, 0, 0};
    refit_at_ = kLeastPlaneReps;
    add(position);
  }

  void add(Vec3 position) {
    moments_.add(DVec3(position));
    if (moments_.count() < refit_at_) return;
    plane_ = plane_of(moments_);
    refit_at_ = moments_.count() + std::max<uint64_t>(1, moments_.count() / 8);
  }

  const Plane& plane() const { return plane_; }

 private:
  Moments moments_;
  Plane plane_;
  uint64_t refit_at_ = 0;
};

// Labels every representative, growing each segment from the flattest one still free. A representative joins where
// it lies on the segment's plane within the sensor's noise, or where the surface bends smoothly on to it.
std::vector<uint32_t> grow_segments(const SegReps& reps, const GrowthLimits& limits) {
  const auto& fits = reps.fits;
  auto seeds =
      parallel_map(fits.size(), [&](size_t i) { return uint64_t{total_order_key(fits[i].curvature)} << 32 | i; });
  parallel_sort(seeds);

  GrowingPlane plane;
  // A representative that joins on the segment's plane, or on its line, extends it; one that joins along a bend
  // extends it only where it is smooth itself.
  enum class Join { No, Extends, Along };
  const auto joins = [&](uint32_t seed, uint32_t from, uint32_t to) {
    if (reps.lines[to] != reps.lines[seed]) return Join::No;
    if (!reps.colours.empty() && glm::distance(reps.colours[from], reps.colours[to]) > limits.colour_tol) {
      return Join::No;
    }
    const bool bends_on = std::abs(glm::dot(fits[from].normal, fits[to].normal)) >= limits.min_cosine &&
                          std::abs(glm::dot(fits[seed].normal, fits[to].normal)) >= kSeedCosine;
    if (reps.lines[seed]) {
      const Vec3 step = normalize_or(reps.reps[to] - reps.reps[from], Vec3{});
      return bends_on && std::abs(glm::dot(step, fits[from].normal)) >= kAlongLineCosine ? Join::Extends : Join::No;
    }
    const Plane& own = plane.plane();
    const float own_noise = fits[to].curvature <= kPlanarCurvature ? fits[to].residual : 0;
    const float tolerance = std::max(limits.plane_tolerance, kNoiseWidths * own_noise);
    if (own.distance(reps.reps[to]) <= tolerance && std::abs(glm::dot(own.normal, fits[to].normal)) >= kOnPlaneCosine) {
      return Join::Extends;
    }
    return bends_on ? Join::Along : Join::No;
  };
  std::vector<uint32_t> labels(fits.size(), kNoIndex);
  std::vector<uint32_t> front;
  uint32_t label = 0;
  for (const uint64_t key : seeds) {
    const auto seed = static_cast<uint32_t>(key);
    if (labels[seed] != kNoIndex) continue;
    labels[seed] = label;
    plane.start(reps.reps[seed], fits[seed].normal);
    for (front.push_back(seed); !front.empty();) {
      const uint32_t from = front.back();
      front.pop_back();
      reps.for_each_neighbour(from, [&](uint32_t to) {
        if (labels[to] != kNoIndex) return;
        const Join join = joins(seed, from, to);
        if (join == Join::No) return;
        labels[to] = label;
        plane.add(reps.reps[to]);
        if (join == Join::Extends || fits[to].curvature <= limits.max_curvature) front.push_back(to);
      });
    }
    ++label;
  }
  return labels;
}

std::vector<Plane> segment_planes(const SegReps& reps, std::span<const uint32_t> labels, size_t count) {
  std::vector<Moments> moments(count);
  for (size_t i = 0; i < labels.size(); ++i) moments[labels[i]].add(DVec3(reps.reps[i]));
  return parallel_map(count, [&](size_t segment) { return plane_of(moments[segment]); });
}

// Neighbouring segments that lie on one plane, within the noise, become one.
void merge_coplanar_segments(const SegReps& reps, const GrowthLimits& limits, std::vector<uint32_t>& labels) {
  const size_t count = labels.empty() ? 0 : std::ranges::max(labels) + 1;
  const std::vector<Plane> planes = segment_planes(reps, labels, count);
  std::vector<uint8_t> lines(count);
  for (size_t i = 0; i < labels.size(); ++i) lines[labels[i]] = reps.lines[i];
  const auto is_plane = [&](uint32_t segment) {
    const Plane& plane = planes[segment];
    return !lines[segment] && plane.count >= kLeastPlaneReps && plane.rms <= kFlatShare * plane.width;
  };
  std::vector<uint64_t> pairs;
  for (uint32_t rep = 0; rep < labels.size(); ++rep) {
    const uint32_t own = labels[rep];
    if (!is_plane(own)) continue;
    reps.for_each_neighbour(rep, [&](uint32_t other) {
      if (own < labels[other] && is_plane(labels[other])) pairs.push_back(uint64_t{own} << 32 | labels[other]);
    });
  }
  parallel_sort(pairs);
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());

  // Where colours take part, the two must look alike too.
  std::vector<Vec3> colours;
  if (!reps.colours.empty()) {
    colours.resize(count);
    for (size_t i = 0; i < labels.size(); ++i) colours[labels[i]] += reps.colours[i];
    for (size_t segment = 0; segment < count; ++segment) colours[segment] /= std::max<float>(planes[segment].count, 1);
  }
  const auto look_alike = [&](uint32_t a, uint32_t b) {
    return colours.empty() || glm::distance(colours[a], colours[b]) <= limits.colour_tol;
  };
  // The smaller of two neighbours lies on the larger's plane as a representative does in growing: its normal nearer
  // that plane's than a crossing one's, and its representatives within the larger's own scatter or the noise of it.
  const auto lies_on = [&](const Plane& small, const Plane& large) {
    const float reach = kMergeTolerances * std::max(large.rms, limits.plane_tolerance);
    return std::abs(glm::dot(small.normal, large.normal)) >= kOnPlaneCosine && large.rms_distance_of(small) <= reach;
  };
  UnionFind sets = union_find_new(count);
  for (const uint64_t pair : pairs) {
    const auto a = static_cast<uint32_t>(pair >> 32);
    const auto b = static_cast<uint32_t>(pair);
    const bool a_larger = planes[a].count >= planes[b].count;
    if (lies_on(planes[a_larger ? b : a], planes[a_larger ? a : b]) && look_alike(a, b)) sets.union_sets(a, b);
  }
  parallel_for(labels.size(), [&](size_t i) { labels[i] = sets.find_root(labels[i]); });
}

// The candidate that a small segment's representatives lie nearest to the plane of, on average and in units of the
// candidate's scatter, where that is within `reach` of them; the larger and then the lower label wins a tie.
uint32_t best_fit(const SegReps& reps, std::span<const uint32_t> members, std::span<uint32_t> candidates,
                  std::span<const Plane> planes, float tolerance, float reach) {
  std::ranges::sort(candidates);
  uint32_t best = kNoIndex;
  float best_distance = reach * static_cast<float>(members.size());
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (i > 0 && candidates[i] == candidates[i - 1]) continue;
    const Plane& plane = planes[candidates[i]];
    // Measured in the candidate's own scatter about its plane, so that a crumb of a bush fits the bush before the
    // ground beneath it.
    const float scatter = std::max(plane.rms, tolerance);
    float distance = 0;
    for (const uint32_t member : members) distance += plane.distance(reps.reps[member]) / scatter;
    const bool better =
        distance < best_distance || (distance == best_distance && best != kNoIndex && plane.count > planes[best].count);
    if ((best == kNoIndex && distance <= best_distance) || better) {
      best = candidates[i];
      best_distance = distance;
    }
  }
  return best;
}

// Segments of fewer than `min_reps` representatives join the larger neighbour whose plane they fit best, in passes
// that let small segments gather into larger ones; then those still small that lie on the plane of a large one that a
// small gap parts them from.
void absorb_small_segments(const SegReps& reps, uint64_t min_reps, const GrowthLimits& limits,
                           std::vector<uint32_t>& labels) {
  const size_t count = labels.empty() ? 0 : std::ranges::max(labels) + 1;
  std::vector<uint32_t> sizes = count_labels(labels, count);
  const auto is_small = [&](uint32_t segment) { return sizes[segment] < min_reps; };

  const auto absorb = [&](float reach, FunctionRef<void(uint32_t, std::vector<uint32_t>&)> candidates_of) {
    const std::vector<Plane> planes = segment_planes(reps, labels, count);
    const IndexLists members = group_indices(labels, count);
    std::vector<uint32_t> into = parallel_map(count, [&](size_t segment) {
      if (sizes[segment] == 0 || !is_small(segment)) return static_cast<uint32_t>(segment);
      std::vector<uint32_t> candidates;
      for (const uint32_t member : members[segment]) candidates_of(member, candidates);
      const uint32_t best = best_fit(reps, members[segment], candidates, planes, limits.plane_tolerance, reach);
      return best == kNoIndex ? static_cast<uint32_t>(segment) : best;
    });
    // A segment may join one that joins another in the same pass; as each joins a larger one, the chain ends.
    const auto last_of = [&](uint32_t segment) {
      while (into[segment] != segment) segment = into[segment];
      return segment;
    };
    for (uint32_t segment = 0; segment < count; ++segment) into[segment] = last_of(segment);
    bool moved = false;
    for (uint32_t segment = 0; segment < count; ++segment) {
      if (into[segment] == segment) continue;
      sizes[into[segment]] += std::exchange(sizes[segment], 0);
      moved = true;
    }
    if (moved) parallel_for(labels.size(), [&](size_t i) { labels[i] = into[labels[i]]; });
    return moved;
  };

  const auto touching_larger = [&](uint32_t member, std::vector<uint32_t>& candidates) {
    const uint32_t own = labels[member];
    reps.for_each_neighbour(member, [&](uint32_t other) {
      const uint32_t label = labels[other];
      const bool larger = sizes[label] > sizes[own] || (sizes[label] == sizes[own] && label < own);
      if (larger && reps.lines[other] == reps.lines[member]) candidates.push_back(label);
    });
  };
  for (int pass = 0; pass < kAbsorptionPasses; ++pass) {
    if (!absorb(kTouchingScatters, touching_larger)) break;
  }
  // What is still too small to have a shape of its own joins its best neighbour however it fits.
  const auto shapeless = [&](uint32_t member, std::vector<uint32_t>& candidates) {
    if (sizes[labels[member]] < kLeastPlaneReps) touching_larger(member, candidates);
  };
  for (int pass = 0; pass < kAbsorptionPasses; ++pass) {
    if (!absorb(kInfinity, shapeless)) break;
  }

  std::vector<Vec3> large;
  std::vector<uint32_t> large_reps;
  bool any_small = false;
  for (uint32_t rep = 0; rep < labels.size(); ++rep) {
    if (reps.lines[rep]) continue;
    if (is_small(labels[rep])) {
      any_small = true;
    } else {
      large.push_back(reps.reps[rep]);
      large_reps.push_back(rep);
    }
  }
  if (!any_small || large.empty()) return;
  const BucketGrid grid(large);
  absorb(kMergeTolerances, [&](uint32_t member, std::vector<uint32_t>& candidates) {
    if (reps.lines[member]) return;
    const auto nearest = grid.nearest(reps.reps[member], kGapLinks * reps.longest_link(member));
    if (nearest) candidates.push_back(labels[large_reps[grid.point_index(nearest->slot)]]);
  });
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

RepSegments segment_reps(const SegReps& reps, const SegParams& params, Progress* progress) {
  report(progress, SegMilestone::Fits);
  const GrowthLimits limits = growth_limits(reps, params);
  report(progress, SegMilestone::Thresholds);
  RepSegments segments{grow_segments(reps, limits)};
  report(progress, SegMilestone::Growth);
  merge_coplanar_segments(reps, limits, segments.labels);
  absorb_small_segments(reps, params.min_segment_reps, limits, segments.labels);
  report(progress, SegMilestone::Absorption);
  segments.count = std::max<size_t>(renumber_by_first_use(segments.labels, segments.labels.size()), 1);
  segments.largest_share = largest_label_share(segments.labels, segments.count);
  return segments;
}

Segmentation label_points(Positions points, const RepGrid& grid, RepSegments segments, Progress* progress) {
  Segmentation segmentation{.count = segments.count, .largest_share = segments.largest_share};
  segmentation.labels = parallel_map(points.size(), [&](size_t i) {
    return at_or(segments.labels, rep_index_at(grid, points[i]).value_or(kNoIndex), 0);
  });
  report(progress, SegMilestone::Labels);
  return segmentation;
}

Segmentation segment_points(Positions points, std::span<const Vec3> colours, const SegParams& params,
                            Progress* progress) {
  if (points.empty()) return {};
  const SegReps reps = build_seg_reps(points, colours, params, progress);
  return label_points(points, reps, segment_reps(reps, params, progress), progress);
}

Segmentation segment_with_retry(Positions points, std::span<const Vec3> colours, const SegParams& params,
                                Progress* progress) {
  if (points.empty()) return {};
  SegReps reps = build_seg_reps(points, colours, params, progress);
  Segmentation first = label_points(points, reps, segment_reps(reps, params, progress), progress);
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
  RepSegments retried = segment_reps(reps, tighter, progress);
  // Only the representatives' cells are needed from here on.
  const RepGrid grid = std::move(static_cast<RepGrid&>(reps));
  reps = {};
  Segmentation second = label_points(points, grid, std::move(retried), progress);
  return std::move(second.largest_share < first.largest_share && second.count > first.count ? second : first);
}

}  // namespace qeb
