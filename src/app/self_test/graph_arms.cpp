#include "app/graph/graph.h"
#include "app/meshing/meshing.h"
#include "app/placing/placing.h"
#include "app/project/project.h"
#include "app/project/unsaved.h"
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

// What a project of arm 25 holds, to be compared with the scene that opening it gives.
struct Reopening {
  fs::path project;
  std::weak_ptr<const OpeningProject> opening;
  uint64_t saved_from = 0;              // The item id of the primary dataset that it was saved from.
  std::optional<uint64_t> reopened_as;  // Of the one that it gave, once its source is back.
  Labels labels;                        // Those of its arrays that hold one label for every point.
  std::vector<uint8_t> hidden, locked;
  std::optional<Placement> placement;       // Of the primary dataset.
  std::vector<KeptLayer> layers;            // Those yet to come back, with their placements.
  size_t layers_back = 0, layers_kept = 0;  // How many of the scene's have been compared.
};

namespace {

template <class T>
PerPoint<T> one_per_point(const PerPoint<T>& labels, uint64_t points) {
  return labels && points > 0 && labels->size() == points ? labels : nullptr;
}

template <class T>
bool same_values(const PerPoint<T>& left, const PerPoint<T>& right) {
  return left && right ? *left == *right : !left && !right;
}

std::optional<Placement> placement_in(const SceneState& scene, uint64_t item_id) {
  const auto placed = scene.layer_placements.find(item_id);
  return placed == scene.layer_placements.end() ? std::nullopt : std::optional(placed->second);
}

std::string describe(const std::optional<Placement>& placement) {
  return placement ? describe_placement(*placement) : "not moved";
}

Reopening saved_work(const SceneState& scene, const fs::path& project) {
  const Labels& labels = scene.labels;
  const uint64_t points = scene.point_count();
  Reopening saved{.project = project,
                  .saved_from = scene.items.front().id,
                  .hidden = hidden_class_ids(labels.class_layers),
                  .locked = locked_class_ids(labels.class_layers),
                  .placement = placement_in(scene, scene.items.front().id)};
  saved.labels.segment_labels = one_per_point(labels.segment_labels, points);
  saved.labels.seg_count = labels.seg_count;
  saved.labels.class_labels = one_per_point(labels.class_labels, points);
  saved.labels.class_kind = labels.class_kind;
  saved.labels.instance_labels = one_per_point(labels.instance_labels, points);
  for (const ComparisonLayer& layer : scene.comparison_layers)
    saved.layers.push_back({os::absolute_path(layer.path), placement_in(scene, layer.item_id)});
  for (const KeptLayer& layer : scene.kept_layers)
    saved.layers.push_back({os::absolute_path(layer.path), layer.placement});
  return saved;
}

void compare_labels(const App& app, const Reopening& saved) {
  const Labels& now = app.scene.labels;
  const Labels& then = saved.labels;
  require(same_values(now.segment_labels, then.segment_labels),
          "a reopened project holds other segments than it saved");
  if (then.segment_labels) require_equal(now.seg_count, then.seg_count, "a reopened project counts other segments");
  require(same_values(now.class_labels, then.class_labels), "a reopened project holds other classes than it saved");
  require(same_values(now.instance_labels, then.instance_labels),
          "a reopened project holds other instances than it saved");
  if (then.class_labels) {
    const ClassModelInfo& model = model_info(then.class_kind);
    require_equal(model_info(now.class_kind).key, model.key, "a reopened project's classes are of another model");
    require_equal(model_info(app.settings.class_variant).key, model.key,
                  "the chosen model is not the one that made the reopened classes");
    require(app.settings.taxonomy.class_template == model.class_template,
            "the vocabulary is not the one of the reopened classes");
  }
  require(hidden_class_ids(now.class_layers) == saved.hidden && locked_class_ids(now.class_layers) == saved.locked,
          "a reopened project hides or locks other classes than it saved");
}

// A layer of the project that has come back, or that did not and is kept.
void compare_layer(Reopening& saved, const fs::path& path, const std::optional<Placement>& placement) {
  const KeptLayer back{os::absolute_path(path), placement};
  if (const auto layer = std::ranges::find(saved.layers, back); layer != saved.layers.end()) {
    saved.layers.erase(layer);
    return;
  }
  const auto layer = std::ranges::find(saved.layers, back.path, &KeptLayer::path);
  require(layer != saved.layers.end(), "a reopened project brought the layer {}, which it did not save", path);
  panic("the layer {} came back {} where it was saved {}", path, describe(placement), describe(layer->placement));
}

void compare_new_layers(const SceneState& scene, Reopening& saved) {
  for (; saved.layers_back < scene.comparison_layers.size(); ++saved.layers_back) {
    const ComparisonLayer& layer = scene.comparison_layers[saved.layers_back];
    compare_layer(saved, layer.path, placement_in(scene, layer.item_id));
  }
  for (; saved.layers_kept < scene.kept_layers.size(); ++saved.layers_kept) {
    compare_layer(saved, scene.kept_layers[saved.layers_kept].path, scene.kept_layers[saved.layers_kept].placement);
  }
}

// The source is back when the scene is the whole of a new dataset that the project has been applied to, its labels
// bound or refused.
bool source_is_back(const SceneState& scene, const Reopening& saved) {
  return !scene.items.empty() && !scene.is_preview && scene.items.front().id != saved.saved_from &&
         (scene.project_path == saved.project || scene.unrestored_project == saved.project);
}

}  // namespace

void check_reopened_project(Turn& turn) {
  if (!turn.run.reopening) return;
  Reopening& saved = *turn.run.reopening;
  const SceneState& scene = turn.scene;
  const auto opening = saved.opening.lock();
  const bool opening_goes_on = opening && turn.app.loader.project == opening;
  if (!saved.reopened_as) {
    if (opening_goes_on && !turn.app.loader.loading_as_layer) return;
    if (!source_is_back(scene, saved)) return turn.run.reopening.reset();  // Failed or cancelled.
    saved.reopened_as = scene.items.front().id;
    const Messages& messages = turn.app.messages;
    require(scene.project_path == saved.project, "a reopened project did not take back its labels: {}",
            messages.notice ? messages.notice->text : messages.status_line);
    compare_labels(turn.app, saved);
    require(placement_in(scene, *saved.reopened_as) == saved.placement,
            "the primary cloud came back from a project {} where it was saved {}",
            describe(placement_in(scene, *saved.reopened_as)), describe(saved.placement));
  }
  // A scene that took the place of the reopened one, its layers still arriving, is no longer the project's.
  if (scene.items.empty() || scene.items.front().id != *saved.reopened_as) return turn.run.reopening.reset();
  compare_new_layers(scene, saved);
  if (opening_goes_on) return;
  for (const KeptLayer& lost : saved.layers) panic("a reopened project lost the layer {}", lost.path);
  ++turn.run.counters.project_round_trips;
  turn.run.reopening.reset();
}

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
  const bool written = save_project(turn.app, project);
  require(!written || os::is_regular_file(project), "a project was saved, but there is no file");
  Reopening saved = saved_work(turn.scene, project);
  if (!turn.coin()) {
    // The labels of a preview belong to a sample of the file, which reopening does not give back.
    const bool comes_back_whole = written && !turn.scene.is_preview;
    open_project(turn.app, project);
    if (comes_back_whole && turn.app.loader.running() && turn.app.loader.project) {
      saved.opening = turn.app.loader.project;
      turn.run.reopening = std::make_shared<Reopening>(std::move(saved));
    }
  }

  GraphState& state = *turn.scene.graph;
  if (!state.built || state.built->graph.spaces.empty()) return;
  check_spaces_survive_saving(state);
  turn.checks_passed();
}

}  // namespace qeb::chaos
