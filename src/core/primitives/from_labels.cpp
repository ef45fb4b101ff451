#include "core/grid/union_find.h"
#include "core/primitives/working_set.h"

namespace qeb {
namespace {

// The label of most of each representative's points, by the Boyer-Moore vote.
std::vector<uint32_t> vote_rep_labels(const PrimWorkingSet& work, std::span<const uint32_t> labels) {
  std::vector<uint32_t> candidates(work.reps.size(), kNoIndex);
  std::vector<uint32_t> leads(work.reps.size());
  for (size_t i = 0; i < labels.size(); ++i) {
    const uint32_t rep = work.point_rep[i];
    if (rep == kNoIndex || labels[i] == kNoIndex) continue;
    if (leads[rep] == 0) candidates[rep] = labels[i];
    leads[rep] += candidates[rep] == labels[i] ? 1 : -1;
  }
  return candidates;
}

// Renumbers the runs by falling point count, and makes one of all those from `cap` on.
void collect_beyond(uint64_t cap, std::span<const uint32_t> rep_points, SetNumbers& runs) {
  std::vector<uint64_t> points(runs.count);
  for (size_t rep = 0; rep < rep_points.size(); ++rep) {
    if (runs.set_of[rep] != kNoIndex) points[runs.set_of[rep]] += rep_points[rep];
  }
  const auto order = largest_first(runs.count, [&](uint32_t run) { return points[run]; });
  std::vector<uint32_t> numbers(runs.count, cap);
  for (uint32_t rank = 0; rank < cap; ++rank) numbers[order[rank]] = rank;
  runs = {look_up_each(runs.set_of, numbers), cap + 1};
}

}  // namespace

std::optional<PrimDecomposition> decompose_from_labels(Positions points, std::span<const uint32_t> labels, Vec3 up,
                                                       const PrimSettings& settings, Progress& progress) {
  if (points.empty() || labels.size() != points.size()) return std::nullopt;
  progress.set_fraction(0.02f);
  auto work = build_prim_working_set(points, up, settings, progress);
  if (!work) return std::nullopt;
  progress.set_fraction(0.25f);
  if (progress.cancelled()) return std::nullopt;
  const std::vector<uint32_t> rep_labels = vote_rep_labels(*work, labels);
  progress.set_fraction(0.45f);
  if (progress.cancelled()) return std::nullopt;

  SetNumbers runs = connected_label_runs(work->adjacency, rep_labels);
  if (runs.count == 0) return std::nullopt;
  const bool overflows = runs.count > work->component_cap();
  if (overflows) collect_beyond(work->component_cap(), work->rep_points, runs);
  progress.set_fraction(0.70f);

  const IndexLists members = runs.members();
  auto components = parallel_map(runs.count, [&](size_t run) { return plane_or_cluster(*work, members[run]); }, 1);
  if (overflows) components.back().kind = PrimKind::Residue;
  PrimDecomposition scene = measure_components(*work, {std::move(components), std::move(runs.set_of)});
  for (size_t run = 0; run < runs.count - overflows; ++run)
    scene.component_label[run] = rep_labels[members[run].front()];
  UnionFind ungrouped = union_find_new(runs.count);
  set_supers(scene, number_sets(ungrouped));
  progress.set_fraction(0.90f);

  scene.point_component = look_up_each(work->point_rep, scene.rep_component);
  progress.set_fraction(1);
  return scene;
}

}  // namespace qeb
