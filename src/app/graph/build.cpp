#include "core/sgraph/build.h"

#include <set>

#include "app/app.h"
#include "app/graph/graph.h"
#include "app/review/review_state.h"
#include "base/display.h"
#include "core/store/unpack.h"

namespace qeb {
namespace {

SceneGraph graph_of_components(const App& app) {
  const SceneState& scene = app.scene;
  const PerPoint<uint8_t> classes = effective_point_classes(scene);
  Progress unwatched;
  return build_sgraph(*scene.derived.decomposition, positions_of(scene.store->points.slice()),
                      classes ? std::span(*classes) : std::span<const uint8_t>(), app.settings.taxonomy.class_count(),
                      {}, unwatched);
}

void report_graph(Messages& messages, const SceneGraph& graph, size_t restored) {
  const size_t rooms = std::ranges::count(graph.spaces, SpaceKind::Room, &Space::kind);
  const size_t open = graph.spaces.size() - rooms;
  messages.status("Scene graph: {} objects, {} relations, {} room{} and {} open space{}.",
                  format_thousands(graph.objects.size()), format_thousands(graph.relations.size()), rooms,
                  rooms == 1 ? "" : "s", open, open == 1 ? "" : "s");
  if (restored > 0) messages.status_line += fmt::format(" {} restored from the project, names and all.", restored);
}

}  // namespace

std::optional<SavedSpaces> saved_spaces_from_scene(const GraphState& state) {
  if (!state.built) return state.saved_spaces;
  const SceneGraph& graph = state.built->graph;
  return SavedSpaces{graph.storeys, graph.spaces, graph.links};
}

SavedSpaces spaces_from_saved(SavedSpaces saved) {
  std::erase_if(saved.spaces,
                [](const Space& space) { return space.outline.empty() || space.outline.front().size() < 3; });
  std::set<uint32_t> ids;
  for (const Space& space : saved.spaces) ids.insert(space.id);
  std::erase_if(saved.links, [&](const SpaceLink& link) { return !ids.contains(link.a) || !ids.contains(link.b); });
  return saved;
}

bool build_scene_graph(App& app, GroupingSource source) {
  SceneState& scene = app.scene;
  if (!scene.store) return false;
  if (!scene.derived.decomposition) {
    start_decompose_job(app, source);
    if (scene.jobs.decomposition.running()) app.messages.status("Building components for the scene graph…");
    return false;
  }
  if (scene.derived.decomposition->point_component.size() != scene.store->point_count) {
    app.messages.notify_warning(
        "The components belong to a different version of this cloud, so the scene graph was not built. Run Process › "
        "Review components… again.");
    return false;
  }

  GraphState& state = *scene.graph;
  SceneGraph graph = graph_of_components(app);
  size_t restored = 0;
  if (auto saved = std::exchange(state.saved_spaces, {})) {
    auto [storeys, spaces, links] = spaces_from_saved(*std::move(saved));
    restored = spaces.size();
    restore_spaces(graph, std::move(spaces), std::move(links), std::move(storeys));
  }
  report_graph(app.messages, graph, restored);

  SceneDescriptors descriptors = sgraph_descriptors(graph);
  state.built = {std::move(graph), std::move(descriptors)};
  state.decomposition_stamp = scene.review->decomposition_stamp;
  select_graph_node(state.view, std::nullopt);
  state.view.diagram.reset();
  return true;
}

void open_scene_graph(App& app) {
  GraphState& state = *app.scene.graph;
  const ReviewState& review = *app.scene.review;
  const bool current = state.built && state.decomposition_stamp == review.decomposition_stamp;
  if (!current && !build_scene_graph(app, review.grouping_source)) return;
  state.view.open = true;
  state.view.diagram.reset();
}

void regroup_scene_graph(App& app, GroupingSource source) {
  if (app.scene.jobs.decomposition.running()) return;
  regroup_components(app, source);
  app.scene.graph->awaits_components = app.scene.jobs.decomposition.running();
}

void poll_scene_graph(App& app) {
  SceneState& scene = app.scene;
  if (scene.jobs.decomposition.running() || !std::exchange(scene.graph->awaits_components, false)) return;
  if (scene.derived.decomposition) build_scene_graph(app, scene.review->grouping_source);
}

}  // namespace qeb
