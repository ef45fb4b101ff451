#include "core/powerline/corridor.h"

#include "core/classify/neighbourhoods.h"
#include "core/powerline/cleanup.h"
#include "core/powerline/settings.h"
#include "core/powerline/summary.h"

namespace qeb {
namespace {

// Shares of a run at which the stage of that name has ended.
constexpr float kStarted = 0.02f;
constexpr float kGridBuilt = 0.18f;
constexpr float kFeaturesDone = 0.46f;
constexpr float kRulesDone = 0.60f;
constexpr float kCorridorDone = 0.72f;
constexpr float kInstancesLinked = 0.84f;
constexpr float kClassesSpread = 0.92f;

// A representative belongs to the segment of the first point of its cell.
std::vector<uint32_t> segments_of_reps(const RepGrid& grid, Positions points, std::span<const uint32_t> labels) {
  const std::vector<uint32_t> rep_of = reps_of_points(grid, points);
  std::vector<uint32_t> segments(grid.reps.size(), kNoIndex);
  for (size_t i = 0; i < points.size(); ++i) {
    if (rep_of[i] != kNoIndex && segments[rep_of[i]] == kNoIndex) segments[rep_of[i]] = at_or(labels, i, kNoIndex);
  }
  return segments;
}

std::vector<SegmentSummary> summarize_segments(const IndexLists& members, std::span<const uint32_t> labels,
                                               Positions reps, std::span<const PointFeatures> features, Vec3 up) {
  constexpr size_t kSegmentsPerTask = 16;
  const std::vector<uint32_t> point_counts = count_labels(labels, members.size());
  const UpFrame frame = up_frame(up);
  return parallel_map(
      members.size(), [&](size_t i) { return summarize_segment(members[i], point_counts[i], reps, features, frame); },
      kSegmentsPerTask);
}

// `spread_to_points` in batches, between which progress moves on to `until` and a cancellation is heeded.
template <class T>
std::optional<std::vector<T>> spread_in_batches(const RepGrid& grid, const std::vector<T>& rep_values,
                                                std::type_identity_t<T> fallback, Positions points, float from,
                                                float until, Progress& progress) {
  constexpr size_t kBatchSize = size_t{1} << 20;
  std::vector<T> values(points.size());
  for (size_t begin = 0; begin < points.size(); begin += kBatchSize) {
    if (progress.cancelled()) return std::nullopt;
    const size_t count = std::min(kBatchSize, points.size() - begin);
    spread_to_points(grid, rep_values, fallback, points.subspan(begin, count), std::span(values).subspan(begin, count));
    progress.set_fraction(std::lerp(from, until, static_cast<float>(begin + count) / points.size()));
  }
  return values;
}

struct RepInstances {
  std::vector<uint32_t> ids;
  uint32_t count = 0;
};

RepInstances link_instances(const CorridorResult& corridor) {
  constexpr size_t kMinInstanceReps = 4;
  Classes groups = corridor.rep_classes;
  for (uint8_t& group : groups) {
    if (group == powerline_class::Ground || group == powerline_class::Other) group = kUnclustered;
  }
  const IndexLists clusters = linked_clusters(vote_grid(corridor.grid), groups);
  RepInstances instances{std::vector<uint32_t>(groups.size())};
  for (size_t i = 0; i < clusters.size(); ++i) {
    if (clusters[i].size() < kMinInstanceReps) continue;
    ++instances.count;
    for (const uint32_t rep : clusters[i]) instances.ids[rep] = instances.count;
  }
  return instances;
}

}  // namespace

std::optional<CorridorResult> powerline_corridor_pass(Positions points, std::span<const uint32_t> labels,
                                                      size_t seg_count, Vec3 up, double cond_thresh,
                                                      Progress& progress) {
  // Without segments there is nothing to judge, and a grid without representatives makes every point Other.
  if (seg_count == 0) points = {};
  progress.set_fraction(kStarted);
  RepGrid grid = build_rep_grid(points, pl_voxel(), kMaxClassifiedReps);
  progress.set_fraction(kGridBuilt);
  const auto features = features_over_lowest_ground(grid, up);
  progress.set_fraction(kFeaturesDone);

  const std::vector<uint32_t> rep_segments = segments_of_reps(grid, points, labels);
  const auto summaries = summarize_segments(group_indices(rep_segments, seg_count), labels, grid.reps, features, up);
  if (progress.cancelled()) return std::nullopt;
  const Classes by_segment = segment_classes(summaries, cond_thresh);
  progress.set_fraction(kRulesDone);

  Classes rep_classes = parallel_map(
      rep_segments.size(), [&](size_t rep) { return at_or(by_segment, rep_segments[rep], powerline_class::Other); });
  if (progress.cancelled()) return std::nullopt;
  if (pl_postprocess_enabled()) corridor_cleanup(grid, features, up, rep_classes);
  progress.set_fraction(kCorridorDone);
  return CorridorResult{std::move(grid), std::move(rep_classes)};
}

std::optional<Classes> classify_powerlines(Positions points, std::span<const uint32_t> labels, size_t seg_count,
                                           Vec3 up, double cond_thresh, Progress& progress) {
  if (points.empty()) return Classes();
  const auto corridor = powerline_corridor_pass(points, labels, seg_count, up, cond_thresh, progress);
  if (!corridor) return std::nullopt;
  return spread_in_batches(corridor->grid, corridor->rep_classes, powerline_class::Other, points, kCorridorDone, 1,
                           progress);
}

std::optional<ClassifyResult> find_powerline_instances(Positions points, std::span<const uint32_t> labels,
                                                       size_t seg_count, Vec3 up, double cond_thresh,
                                                       Progress& progress) {
  if (points.empty()) return ClassifyResult();
  const auto corridor = powerline_corridor_pass(points, labels, seg_count, up, cond_thresh, progress);
  if (!corridor) return std::nullopt;
  const RepInstances linked = link_instances(*corridor);
  progress.set_fraction(kInstancesLinked);

  auto classes = spread_in_batches(corridor->grid, corridor->rep_classes, powerline_class::Other, points,
                                   kInstancesLinked, kClassesSpread, progress);
  if (!classes) return std::nullopt;
  auto instances = spread_in_batches(corridor->grid, linked.ids, 0, points, kClassesSpread, 1, progress);
  if (!instances) return std::nullopt;
  return ClassifyResult{*std::move(classes), *std::move(instances), linked.count};
}

}  // namespace qeb
