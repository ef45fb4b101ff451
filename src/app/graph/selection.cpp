#include "app/app.h"
#include "app/graph/diagram.h"
#include "app/graph/graph.h"
#include "app/view/picking.h"
#include "base/display.h"

namespace qeb {
namespace {

std::string describe_space(const SceneGraph& graph, const Space& space) {
  const size_t doors = graph_neighbours(graph, space.id).size();
  const size_t objects = space.members.size();
  return fmt::format("{} · {} · {:.1f} m² · {:.1f} m³ · {:.2f} m high · {} door{} · {} object{}", space.name,
                     space_kind_name(space.kind), space.area, space.volume, space.height, doors, doors == 1 ? "" : "s",
                     objects, objects == 1 ? "" : "s");
}

std::string describe_object(const Taxonomy& taxonomy, const GraphObject& object) {
  return fmt::format("{} · {} pts · {:.2f} × {:.2f} × {:.2f} m · {:.2f} m above the floor",
                     object.class_id ? taxonomy.class_name(*object.class_id) : "object",
                     format_thousands(object.points), object.extent_m.x, object.extent_m.y, object.extent_m.z,
                     object.above_floor_m);
}

bool has_node(const GraphState& state, uint32_t node) {
  return state.built && node < node_count(state.built->graph, state.view.level);
}

float viewing_radius(const SceneGraph& graph, GraphLevel level, uint32_t node) {
  if (level == GraphLevel::Spaces) return std::fmax(std::sqrt(graph.spaces[node].area), 1.0f);
  const GraphObject& object = graph.objects[node];
  return 0.75f * std::fmax(glm::distance(object.bbox_min, object.bbox_max), 0.5f);
}

}  // namespace

std::optional<uint32_t> find_space(const SceneGraph& graph, uint32_t id) {
  const auto found = std::ranges::find(graph.spaces, id, &Space::id);
  return found == graph.spaces.end() ? std::nullopt : std::optional<uint32_t>(found - graph.spaces.begin());
}

std::string describe_scene_object(const App& app, uint32_t node) {
  const GraphState& state = *app.scene.graph;
  if (!has_node(state, node)) return {};
  const SceneGraph& graph = state.built->graph;
  return state.view.level == GraphLevel::Spaces ? describe_space(graph, graph.spaces[node])
                                                : describe_object(app.settings.taxonomy, graph.objects[node]);
}

void select_graph_node(SceneGraphView& view, std::optional<uint32_t> node) {
  view.selected_node = node;
  view.similar.clear();
}

void set_graph_level(SceneGraphView& view, GraphLevel level) {
  view.level = level;
  if (level == GraphLevel::Spaces) view.selected_space.reset();
  select_graph_node(view, std::nullopt);
  view.diagram.reset();
}

void show_space_contents(SceneGraphView& view, uint32_t space_id) {
  set_graph_level(view, GraphLevel::Objects);
  view.selected_space = space_id;
}

void show_whole_scene(SceneGraphView& view) {
  view.selected_space.reset();
  view.diagram.reset();
}

void select_graph_node_at(App& app, Vec2 pointer) {
  constexpr float kReachPoints = 14;
  GraphState& state = *app.scene.graph;
  if (!state.built || !state.view.scene_overlay || app.windows.measure) return;
  const ScreenProjection screen(app);
  float nearest = kReachPoints;
  for (uint32_t node = 0; has_node(state, node); ++node) {
    const auto at = screen.project(node_centroid(state.built->graph, state.view.level, node));
    if (!at || !(glm::distance(*at, pointer) < nearest)) continue;
    nearest = glm::distance(*at, pointer);
    select_graph_node(state.view, node);
  }
}

void fly_to_graph_node(App& app, uint32_t node) {
  const GraphState& state = *app.scene.graph;
  if (!has_node(state, node)) return;
  const SceneGraph& graph = state.built->graph;
  frame_scene(app, {node_centroid(graph, state.view.level, node), viewing_radius(graph, state.view.level, node)});
}

void find_similar_nodes(App& app) {
  constexpr size_t kMostSimilar = 8;
  const auto& built = app.scene.graph->built;
  SceneGraphView& view = app.scene.graph->view;
  if (!built || !view.selected_node) return;
  const auto& descriptors = view.level == GraphLevel::Spaces ? built->descriptors.spaces : built->descriptors.objects;
  view.similar = nearest_descriptors(descriptors, *view.selected_node, kMostSimilar);
  if (view.similar.empty()) return app.messages.status("Nothing else to compare it with.");
  app.messages.status("{} most similar, nearest first — ringed in the graph.", view.similar.size());
}

}  // namespace qeb
