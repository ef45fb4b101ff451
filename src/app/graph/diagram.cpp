#include "app/graph/diagram.h"

#include <numeric>

#include "app/graph/graph.h"

namespace qeb {
namespace {

constexpr float kNodeSpacing = 0.02f;
constexpr int kMaxPartingPasses = 60;
constexpr float kSettledMovement = 1e-4f;

void fit_into_unit_square(std::span<Vec2> places) {
  Bounds bounds;
  for (const Vec2 place : places) bounds.add(Vec3(place, 0));
  const Vec2 centre(bounds.centre());
  const float span = std::max(max_component(bounds.size()), 0.001f);
  for (Vec2& place : places) place = (place - centre) / span * Vec2(1, -1) + 0.5f;
}

// Returns how far the nodes were pushed in all.
float part_close_pairs(std::span<Vec2> places) {
  float movement = 0;
  for (size_t i = 0; i < places.size(); ++i) {
    for (size_t j = i + 1; j < places.size(); ++j) {
      const float distance = glm::distance(places[i], places[j]);
      if (!(distance < kNodeSpacing)) continue;
      const Vec2 direction = distance < 1e-6f ? Vec2(0, 1) : (places[j] - places[i]) / distance;
      const float push = (kNodeSpacing - distance) / 2;
      places[i] -= direction * push;
      places[j] += direction * push;
      movement += push;
    }
  }
  return movement;
}

}  // namespace

std::vector<uint32_t> scene_graph_overlay_objects(const SceneGraph& graph, const SceneGraphView& view) {
  if (view.level == GraphLevel::Objects && view.selected_space) {
    const auto space = find_space(graph, *view.selected_space);
    return space ? graph.spaces[*space].members : std::vector<uint32_t>();
  }
  std::vector<uint32_t> nodes(node_count(graph, view.level));
  std::iota(nodes.begin(), nodes.end(), 0u);
  return nodes;
}

std::vector<Vec2> lay_out_nodes(std::vector<Vec2> plan) {
  fit_into_unit_square(plan);
  if (plan.size() > kMaxDiagramNodes) return plan;
  for (int pass = 0; pass < kMaxPartingPasses; ++pass) {
    if (part_close_pairs(plan) < kSettledMovement) break;
  }
  return plan;
}

const GraphDiagram& graph_diagram(const SceneGraph& graph, SceneGraphView& view) {
  if (view.diagram) return *view.diagram;
  std::vector<uint32_t> nodes = scene_graph_overlay_objects(graph, view);
  std::vector<Vec2> plan;
  plan.reserve(nodes.size());
  for (const uint32_t node : nodes) plan.push_back(graph.frame.plan(node_centroid(graph, view.level, node)));
  view.pan = {};
  view.zoom = 1;
  return view.diagram.emplace(GraphDiagram{std::move(nodes), lay_out_nodes(std::move(plan))});
}

}  // namespace qeb
