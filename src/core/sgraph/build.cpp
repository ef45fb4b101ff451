#include "core/sgraph/build.h"

#include <complex>

#include "core/sgraph/relations.h"
#include "core/sgraph/storeys.h"

namespace qeb {
namespace {

// Turns the plan axes onto the walls. Four times a wall's angle is the same for all four sides of a room.
void align_with_walls(GraphFrame& frame, std::span<const SegmentFeatures> features) {
  std::complex<double> sum;
  for (const SegmentFeatures& object : features) {
    if (object.count == 0 || object.horizontality > 0.35f || object.flatness < 0.5f) continue;
    const Vec2 facing = frame.plan(object.normal);
    const double weight = static_cast<double>(object.count) * std::max(object.horizontal_extent, 0.001f);
    sum += std::polar(weight, 4.0 * std::atan2(facing.y, facing.x));
  }
  if (!(std::abs(sum) >= 1e-9)) return;
  const float angle = std::arg(sum) / 4;
  const Vec3 axis_a = frame.position({std::cos(angle), std::sin(angle)}, 0);
  frame.axis_b = frame.position({-std::sin(angle), std::cos(angle)}, 0);
  frame.axis_a = axis_a;
}

void set_levels(GraphFrame& frame, const SceneLevels& levels) {
  frame.floor = levels.floor;
  frame.ceiling = levels.ceiling;
  frame.storey = levels.height;
  frame.span = levels.diagonal;
  frame.diagonal = levels.scale;
}

GraphObject make_object(uint32_t id, const PrimSuper& super, const SegmentFeatures& features, float floor) {
  Vec3 extents = features.frame_box().size();
  std::sort(&extents[0], &extents[0] + 3, [](float a, float b) { return total_less(b, a); });
  return {.id = id,
          .points = super.points,
          .bbox_min = super.bbox_min,
          .bbox_max = super.bbox_max,
          .centroid = super.centroid,
          .extent_m = extents,
          .normal = features.normal,
          .planarity = features.planarity,
          .linearity = features.linearity,
          .flatness = features.flatness,
          .horizontality = features.horizontality,
          .above_floor_m = features.height_mean - floor};
}

// A class beyond the vocabulary counts for its last one.
void vote_classes(SceneGraph& graph, std::span<const uint32_t> point_objects, std::span<const uint8_t> classes) {
  const size_t columns = std::clamp<size_t>(graph.class_count, 1, 256);
  std::vector<uint32_t> counts(graph.objects.size() * columns);
  for (size_t i = 0; i < classes.size(); ++i) {
    if (point_objects[i] != kNoIndex) ++counts[point_objects[i] * columns + std::min<size_t>(classes[i], columns - 1)];
  }
  for (GraphObject& object : graph.objects) {
    const auto row = std::span(counts).subspan(object.id * columns, columns);
    if (const auto most = std::ranges::max_element(row); *most > 0) object.class_id = most - row.begin();
  }
}

}  // namespace

SceneGraph build_sgraph(const PrimDecomposition& decomposition, Positions points, std::span<const uint8_t> classes,
                        size_t class_count, const SgraphSettings& settings, Progress& progress) {
  const UpFrame axes = up_frame(decomposition.up);
  SceneGraph graph{.frame = {axes.axis1, axes.axis2, axes.up}, .class_count = class_count};
  const auto& supers = decomposition.supers;
  if (points.empty() || points.size() != decomposition.point_component.size() || supers.empty()) return graph;

  const std::vector<uint32_t> point_objects = point_supers(decomposition);
  progress.set_fraction(0.05f);
  const auto features = segment_features(points, point_objects, supers.size(), axes.up);
  set_levels(graph.frame, floor_ceiling_levels(features));
  align_with_walls(graph.frame, features);
  if (progress.cancelled()) return graph;
  progress.set_fraction(0.25f);

  for (uint32_t id = 0; id < supers.size(); ++id) {
    graph.objects.push_back(make_object(id, supers[id], features[id], graph.frame.floor));
  }
  if (classes.size() == points.size()) vote_classes(graph, point_objects, classes);
  progress.set_fraction(0.45f);
  graph.relations = find_relations(features, graph.frame);
  if (progress.cancelled()) return graph;
  progress.set_fraction(0.6f);

  graph.storeys = find_storeys(decomposition.reps, graph.frame);
  graph.frame.cell = settings.cell > 0 ? settings.cell : std::clamp(1.5f * decomposition.cell, 0.05f, 0.4f);
  if (settings.build_spaces) sgraph_storeys(graph, decomposition.reps, settings, progress);
  progress.set_fraction(0.9f);
  assign_objects_to_spaces(graph);
  progress.set_fraction(1);
  return graph;
}

}  // namespace qeb
