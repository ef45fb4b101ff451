#include "core/classify/segment_rules.h"

#include "base/parallel.h"
#include "core/segment/segment.h"

namespace qeb {
namespace {

// Below this share of the scene's height a level surface is the floor, or the ground.
constexpr float kFloorLevel = 0.12f;

float level_in_scene(const SegmentFeatures& segment, const SceneLevels& scene) {
  return (segment.height_mean - scene.floor) / scene.height;
}

Classes classes_of_labels(std::span<const uint32_t> labels, const Classes& segment_classes, uint8_t fallback) {
  return parallel_map(labels.size(), [&](size_t i) { return at_or(segment_classes, labels[i], fallback); });
}

uint8_t class_by_shape(const SegmentFeatures& segment, const SceneLevels& room) {
  using namespace indoor_class;
  if (segment.count == 0) return Clutter;
  const float level = level_in_scene(segment, room);
  const bool table_sized = segment.horizontal_extent < 0.13f * room.diagonal;
  if (segment.horizontality > 0.62f) {
    const bool broad = segment.horizontal_extent > 0.05f * room.diagonal;
    if (broad && level < kFloorLevel) return Floor;
    if (broad && level > 0.68f) return Ceiling;
    return table_sized && level > 0.06f ? Table : Clutter;
  }
  if (segment.horizontality < 0.5f) {
    const bool long_run = segment.horizontal_extent > 0.12f * room.diagonal;
    const bool meets_ceiling = room.ceiling - segment.height_max < 0.15f * room.height;
    if (long_run || meets_ceiling || segment.vertical_extent > 0.6f * room.height) return Wall;
    return table_sized && level < 0.55f ? Table : Clutter;
  }
  return table_sized && level < 0.6f ? Table : Clutter;
}

// Upright clutter up to two steps from a wall is a piece of that wall.
void grow_walls(std::span<const SegmentFeatures> features, Classes& classes) {
  constexpr float kGapPerDiagonal = 0.02f;
  constexpr float kMaxHorizontality = 0.45f;
  constexpr int kSteps = 2;

  Bounds scene;
  for (const SegmentFeatures& segment : features) {
    if (segment.count > 0) scene.add(segment.frame_box());
  }
  const auto graph = segment_region_graph(features, std::max(scene.diagonal(), 0.001f) * kGapPerDiagonal);
  for (int step = 0; step < kSteps; ++step) {
    const Classes before = classes;
    const auto is_wall = [&](size_t segment) { return before[segment] == indoor_class::Wall; };
    for (size_t i = 0; i < features.size(); ++i) {
      const bool upright_clutter = before[i] == indoor_class::Clutter && features[i].horizontality < kMaxHorizontality;
      if (upright_clutter && std::ranges::any_of(graph[i], is_wall)) classes[i] = indoor_class::Wall;
    }
  }
}

bool lies_far_outside(const SegmentFeatures& segment, const SceneLevels& room) {
  const Vec3 centre = segment.frame_box().centre();
  const float aside = 0.35f * room.diagonal;
  const float beyond = 0.5f * room.height;
  return centre.x < room.axis1_low - aside || centre.x > room.axis1_high + aside ||  //
         centre.y < room.axis2_low - aside || centre.y > room.axis2_high + aside ||  //
         segment.height_max < room.floor - beyond || segment.height_min > room.ceiling + beyond;
}

}  // namespace

Classes indoor_rules(std::span<const SegmentFeatures> features) {
  const SceneLevels room = floor_ceiling_levels(features);
  Classes classes = parallel_map(features.size(), [&](size_t i) { return class_by_shape(features[i], room); });
  grow_walls(features, classes);
  for (size_t i = 0; i < features.size(); ++i) {
    if (lies_far_outside(features[i], room)) classes[i] = indoor_class::Clutter;
  }
  return classes;
}

Classes classify_indoor(Positions points, std::span<const Vec3> colours, Vec3 up) {
  const Segmentation segments = segment_with_retry(points, colours, kFineSegParams);
  const auto features = segment_features(points, colours, segments.labels, segments.count, up);
  return classes_of_labels(segments.labels, indoor_rules(features), indoor_class::Clutter);
}

Classes classify_segments_by_rules(std::span<const SegmentFeatures> features) {
  const SceneLevels scene = floor_ceiling_levels(features);
  return parallel_map(features.size(), [&](size_t i) -> uint8_t {
    const SegmentFeatures& segment = features[i];
    const bool is_ground = segment.horizontality > 0.85f && level_in_scene(segment, scene) < kFloorLevel &&
                           segment.horizontal_extent > 0.15f * scene.diagonal;
    return is_ground ? powerline_class::Ground : powerline_class::Other;
  });
}

Classes classify_ground_segments(Positions points, std::span<const Vec3> colours, std::span<const uint32_t> labels,
                                 size_t seg_count, Vec3 up) {
  const auto features = segment_features(points, colours, labels, seg_count, up);
  return classes_of_labels(labels, classify_segments_by_rules(features), powerline_class::Other);
}

}  // namespace qeb
