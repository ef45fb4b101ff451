#include "core/sgraph/relations.h"

#include "base/parallel.h"

namespace qeb {
namespace {

constexpr float kGapPerDiagonal = 0.02f;
constexpr float kSupportGapPerStorey = 0.2f;
constexpr float kMinCoplanarMetres = 0.05f;
constexpr float kParallelCosine = 0.976f;
constexpr size_t kSearchesPerTask = 16;

bool is_flat(const SegmentFeatures& object) { return object.flatness > 0.5f; }
bool is_level(const SegmentFeatures& object) { return object.horizontality > 0.75f; }

bool rests_on(const SegmentFeatures& upper, const SegmentFeatures& lower, const GraphFrame& frame) {
  return std::abs(lower.frame_max.z - upper.frame_min.z) <= kSupportGapPerStorey * frame.storey &&
         upper.height_mean > lower.height_mean;
}

Relation relate(uint32_t first, uint32_t second, std::span<const SegmentFeatures> objects, const GraphFrame& frame) {
  using enum RelationKind;
  const SegmentFeatures& a = objects[first];
  const SegmentFeatures& b = objects[second];
  const Vec3 overlap = glm::max(glm::min(a.frame_max, b.frame_max) - glm::max(a.frame_min, b.frame_min), 0.0f);
  const float footprint = overlap.x * overlap.y;

  if (is_flat(a) && is_flat(b) && std::abs(glm::dot(a.normal, b.normal)) > kParallelCosine) {
    const float apart = std::abs(glm::dot(a.normal, b.centroid - a.centroid));
    const bool one_plane = apart < std::max(kGapPerDiagonal * frame.diagonal, kMinCoplanarMetres);
    return {first, second, std::max(footprint, overlap.z * overlap.x), one_plane ? Coplanar : Parallel};
  }
  for (const auto& [lower, upper] : {std::pair(first, second), std::pair(second, first)}) {
    if (!(overlap.x > 0 && overlap.y > 0 && rests_on(objects[upper], objects[lower], frame))) continue;
    if (is_level(objects[lower])) return {lower, upper, footprint, Supports};
    if (is_level(objects[upper])) return {upper, lower, footprint, Covers};
  }
  return {first, second, footprint, Touches};
}

std::optional<Relation> relate_to_nearest(uint32_t own, std::span<const SegmentFeatures> objects) {
  float least = kInfinity;
  std::optional<uint32_t> nearest;
  for (uint32_t other = 0; other < objects.size(); ++other) {
    const float distance = length_squared(objects[other].centroid - objects[own].centroid);
    if (distance < least && other != own && objects[other].count > 0)
      std::tie(least, nearest) = std::pair(distance, other);
  }
  if (!nearest) return std::nullopt;
  return Relation{own, *nearest, std::sqrt(least), RelationKind::Near};
}

}  // namespace

std::vector<Relation> find_relations(std::span<const SegmentFeatures> objects, const GraphFrame& frame) {
  const auto neighbours = segment_region_graph(objects, kGapPerDiagonal * frame.diagonal);
  std::vector<Relation> relations;
  for (uint32_t own = 0; own < objects.size(); ++own) {
    for (const size_t other : neighbours[own]) {
      if (own < other) relations.push_back(relate(own, other, objects, frame));
    }
  }
  const auto near_if_isolated = [&](size_t own) {
    return neighbours[own].empty() && objects[own].count > 0 ? relate_to_nearest(own, objects) : std::nullopt;
  };
  for (const auto& near : parallel_map(objects.size(), near_if_isolated, kSearchesPerTask)) {
    if (near) relations.push_back(*near);
  }
  return relations;
}

}  // namespace qeb
