#include "app/graph/graph.h"
#include "app/meshing/meshing.h"
#include "app/project/project.h"
#include "app/self_test/arms.h"
#include "os/file.h"

namespace qeb::chaos {
namespace {

void check_members(const SceneGraph& graph, const Space& space) {
  for (const uint32_t member : space.members) {
    require(member < graph.objects.size() && std::cmp_equal(graph.objects[member].space, space.id),
            "{} claims object {}, which does not claim it back", space.name, member);
  }
}

void check_space(const Space& space) {
  const auto is_share = [](float value) { return value >= 0 && value <= 1; };
  require(std::isfinite(space.area) && space.area > 0, "{} has area {}", space.name, space.area);
  require(std::abs(space.volume - space.area * space.height) < 0.01f * std::max(space.volume, 1.0f),
          "{} volume {} disagrees with {} x {}", space.name, space.volume, space.area, space.height);
  require(!space.outline.empty(), "a space has an outline");
  require(space.outline.front().size() >= 3, "{} outline has {} points", space.name, space.outline.front().size());
  require(is_share(space.bounded) && is_share(space.roofed), "{} bounded {} roofed {}", space.name, space.bounded,
          space.roofed);
}

void check_descriptors(std::span<const Descriptor> descriptors, size_t described) {
  require_equal(descriptors.size(), described, "one descriptor for each");
  for (const Descriptor& descriptor : descriptors) {
    for (const float value : descriptor.values) require(std::isfinite(value), "a descriptor holds a non-finite value");
  }
}

void check_graph(const SceneGraph& graph, const SceneDescriptors& descriptors) {
  for (const Space& space : graph.spaces) {
    check_space(space);
    check_members(graph, space);
  }
  for (const SpaceLink& link : graph.links) {
    require(find_space(graph, link.a) && find_space(graph, link.b), "an opening joins a space that is not there");
    require(link.a != link.b, "a space opens onto itself");
  }
  for (const Relation& relation : graph.relations) {
    require(std::max(relation.source, relation.target) < graph.objects.size(),
            "a relation names an object that is not there");
  }
  check_descriptors(descriptors.objects, graph.objects.size());
  check_descriptors(descriptors.spaces, graph.spaces.size());
}

void check_spaces_survive_saving(GraphState& state) {
  SceneGraph& graph = state.built->graph;
  const std::vector<Space> before = graph.spaces;
  auto [storeys, spaces, links] = spaces_from_saved(saved_spaces_from_scene(state).value_or(SavedSpaces()));
  require_equal(spaces.size(), before.size(), "a space did not survive the round trip through a project");
  restore_spaces(graph, std::move(spaces), std::move(links), std::move(storeys));

  for (size_t i = 0; i < before.size(); ++i) {
    const Space& was = before[i];
    const Space& is = at(graph.spaces, i);
    require_equal(is.id, was.id, "a space changed id");
    require_equal(is.name, was.name, "a space lost its name");
    require(std::abs(is.area - was.area) < 0.001f, "{} was {} m² and came back {}", was.name, was.area, is.area);
    require(is.members.size() == was.members.size(), "{} held {} objects and now holds {}", was.name,
            was.members.size(), is.members.size());
    check_members(graph, is);
  }
}

}  // namespace

void check_scene_graph_or_mesh(Turn& turn) {
  SceneState& scene = turn.scene;
  GraphState& state = *scene.graph;
  if (scene.store && scene.derived.decomposition) {
    open_scene_graph(turn.app);
    state.view.scene_overlay = turn.on_or_off();
    set_graph_level(state.view, turn.on_or_off() ? GraphLevel::Spaces : GraphLevel::Objects);
  }
  if (state.built) check_graph(state.built->graph, state.built->descriptors);
  turn.checks_passed();

  if (scene.store && !scene.derived.decomposition && !scene.jobs.surface.running()) {
    turn.app.settings.poisson_depth = kPoissonDepthRange.min;
    start_poisson(turn.app);
  }
}

void check_project_round_trip(Turn& turn) {
  if (!turn.scene.source_path || turn.app.loader.running()) return;
  const fs::path project = turn.file("qebproj");
  os::remove_file(project);  // So that only this save can leave one behind.
  save_project(turn.app, project);
  turn.run.counters.project_round_trips += os::is_regular_file(project);
  if (!turn.coin()) open_project(turn.app, project);

  GraphState& state = *turn.scene.graph;
  if (!state.built || state.built->graph.spaces.empty()) return;
  check_spaces_survive_saving(state);
  turn.checks_passed();
}

}  // namespace qeb::chaos
