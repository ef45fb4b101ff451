#include "core/streetscape/passes.h"

namespace qeb {
namespace {

using namespace street_class;

bool is_sign(uint8_t id) { return id == TrafficSigns || id == OtherSigns; }

VoxelGrid sign_grid(const RepGrid& grid) { return voxel_point_lists(grid.reps, std::max(3 * grid.cell, 0.35f)); }

struct SignComponent {
  Votes classes;
  Bounds box;
  Interval heights;  // Above ground.

  SignComponent(std::span<const uint32_t> members, const StreetModel& model, const Classes& rep_classes) {
    for (const uint32_t rep : members) {
      classes.add(rep_classes[rep]);
      box.add(model.reps.reps[rep]);
      heights.add(model.features[rep].height_above_ground);
    }
  }

  uint32_t count() const { return classes.total; }
  float width() const { return std::max(box.size().x, box.size().y); }
  float height() const { return box.size().z; }

  bool looks_like_a_sign() const {
    return count() >= 6 && count() <= 4000 && classes.counts[Buildings] <= 0.6f * count() &&
           Interval{0.3f, 2.5f}.contains(width()) && Interval{0.2f, 2}.contains(height()) &&
           Interval{0.8f, 6}.contains(heights.max);
  }

  bool keeps(const SignLimits& limits) const {
    return count() >= limits.min_reps && width() <= limits.max_horizontal && height() <= limits.max_vertical &&
           heights.overlaps(limits.heights);
  }
};

}  // namespace

uint8_t street_vote(uint8_t own, const Votes& votes) {
  if (is_sign(own) && votes.reaches(votes.counts[TrafficSigns] + votes.counts[OtherSigns], 0.2f)) return own;
  if (own == Wires && votes.reaches(votes.counts[Wires], 0.3f)) return own;
  return votes.winner();
}

void sign_recovery(const StreetModel& model, Classes& classes, std::span<const float> scores, float threshold) {
  constexpr float kConvincingScore = 0.6f;
  const IndexLists clusters =
      linked_clusters_of(sign_grid(model.reps), [&](size_t rep) { return scores[rep] >= 0.5f * threshold; });
  for (size_t i = 0; i < clusters.size(); ++i) {
    const SignComponent component(clusters[i], model, classes);
    const bool convincing =
        std::ranges::any_of(clusters[i], [&](uint32_t rep) { return scores[rep] >= kConvincingScore; });
    if (!convincing || !component.looks_like_a_sign()) continue;
    const auto& counts = component.classes.counts;
    assign_class(clusters[i], counts[TrafficSigns] < counts[OtherSigns] ? OtherSigns : TrafficSigns, classes);
  }
}

void sign_filter(const StreetModel& model, Classes& classes, const SignLimits& limits) {
  const IndexLists clusters =
      linked_clusters_of(sign_grid(model.reps), [&](size_t rep) { return is_sign(classes[rep]); });
  for (size_t i = 0; i < clusters.size(); ++i) {
    if (!SignComponent(clusters[i], model, classes).keeps(limits)) assign_class(clusters[i], Others, classes);
  }
}

}  // namespace qeb
