#include "app/placing/placing.h"

#include "app/app.h"
#include "app/graph/graph_state.h"
#include "app/measure/measure_state.h"
#include "app/review/review.h"
#include "app/review/review_state.h"
#include "app/scene/install.h"
#include "base/numeric.h"
#include "core/store/memory_guard.h"

namespace qeb {
namespace {

bool is_primary(const SceneState& scene, uint64_t id) { return !scene.items.empty() && scene.items.front().id == id; }

float move_step_for(const Bounds& bounds) {
  const float wanted = std::clamp(std::fmax(bounds.diagonal(), 0.0f) / 1000, 0.001f, 10.0f);
  const double decade = std::pow(10.0, std::floor(std::log10(wanted)));
  return static_cast<float>(decade * std::round(wanted / decade));
}

// A moved copy is made beside the unmoved points: the point records, the attribute columns and the mesh they were
// sampled from.
uint64_t moved_copy_bytes(const UnplacedLayer& unplaced) {
  const PointStore& store = *unplaced.store;
  uint64_t bytes = saturating_mul(store.point_count, sizeof(PackedPoint) + sizeof(float) * store.attributes.size());
  if (const MeshData* mesh = unplaced.mesh.get()) {
    constexpr uint64_t kBytesPerVertex = 2 * sizeof(Vec3) + sizeof(Rgba8) + sizeof(Vec2);
    bytes = saturating_add(bytes, saturating_mul(mesh->positions.size(), kBytesPerVertex));
    bytes = saturating_add(bytes, saturating_mul(mesh->indices.size(), sizeof(uint32_t)));
    if (mesh->texture) bytes = saturating_add(bytes, mesh->texture->rgba.size());
  }
  return bytes;
}

UnplacedLayer placed_copy(const UnplacedLayer& unplaced, const Placement& placement) {
  if (placement.is_neutral()) return unplaced;
  UnplacedLayer placed{std::make_shared<const PointStore>(apply_placement(*unplaced.store, placement))};
  if (!unplaced.mesh) return placed;
  MeshData mesh = *unplaced.mesh;
  const Mat4 matrix = placement_matrix(placement);
  for (Vec3& position : mesh.positions) position = transform_point(matrix, position);
  mesh.set_bounds(placement_bounds(placement, mesh.bounds()));
  placed.mesh = std::make_shared<const MeshData>(std::move(mesh));
  return placed;
}

void forget_deviation(SceneState& scene) {
  scene.derived.deviation.reset();
  scene.jobs.comparison.reset();
  if (scene.colouring.colour_mode == ColourMode::deviation()) scene.colouring.colour_mode = ColourMode::rgb();
}

// Labels belong to the points wherever they lie, and stay.
void forget_results_of_position(SceneState& scene) {
  forget_deviation(scene);
  scene.derived.point_normals.reset();
  scene.derived.normals_unavailable = false;
  forget_components(scene);
  scene.review->review_open = false;
  scene.graph->built.reset();
  scene.graph->saved_spaces.reset();
  scene.measuring->forget_points();
  for (JobHandle* job : std::initializer_list<JobHandle*>{&scene.jobs.normals, &scene.jobs.voxels, &scene.jobs.surface,
                                                          &scene.jobs.clean_mesh, &scene.jobs.decomposition}) {
    job->reset();
  }
}

// A registration describes the two clouds as they lay when it started.
void forget_alignment_with(App& app, uint64_t moved_id) {
  SceneState& scene = app.scene;
  if (moved_id != scene.placing->aligning_id && !is_primary(scene, moved_id)) return;
  scene.jobs.alignment.reset();
  drop_alignment_result(app);
}

void show_placed_layer(App& app, size_t index, UnplacedLayer placed) {
  SceneState& scene = app.scene;
  ComparisonLayer& layer = scene.comparison_layers[index];
  layer.store = std::move(placed.store);
  layer.mesh = std::move(placed.mesh);
  app.renderer.replace_point_layer(index, *layer.store);
  const auto& deviation = scene.derived.deviation;
  if (scene.jobs.comparison.running() || (deviation && deviation->reference_layer == index)) forget_deviation(scene);
  const ColourMode mode = scene.colouring.colour_mode;
  if (mode == ColourMode::rgb() || mode == ColourMode::height()) recolour_points(app);
}

void record_placement(SceneState& scene, uint64_t id, const Placement& placement, const UnplacedLayer& unplaced) {
  if (placement.is_neutral()) {
    scene.layer_placements.erase(id);
    scene.placing->unplaced_stores.erase(id);
  } else {
    scene.layer_placements[id] = placement;
    scene.placing->unplaced_stores[id] = unplaced;
  }
  if (auto& edit = scene.placing->reposition; edit && edit->layer_id == id) edit->edited = edit->applied = placement;

  SceneItem& item = *scene.find_item(id);
  item.transform = placement_matrix(placement);
  item.set_bounds(placement.is_neutral() ? unplaced.store->bounds()
                                         : placement_bounds(placement, unplaced.store->bounds()));
  scene.scene_bounds = {};
  for (const SceneItem& each : scene.items) scene.scene_bounds.add(each.bounds());
}

}  // namespace

std::optional<UnplacedLayer> unplaced_layer(const SceneState& scene, uint64_t layer_id) {
  const auto& kept = scene.placing->unplaced_stores;
  if (const auto found = kept.find(layer_id); found != kept.end()) return found->second;
  if (is_primary(scene, layer_id) && scene.store) return UnplacedLayer{scene.store};
  const auto index = scene.layer_index(layer_id);
  if (!index) return std::nullopt;
  return UnplacedLayer{scene.comparison_layers[*index].store, scene.comparison_layers[*index].mesh};
}

Placement placement_of(const SceneState& scene, uint64_t layer_id) {
  if (const auto found = scene.layer_placements.find(layer_id); found != scene.layer_placements.end())
    return found->second;
  return {.pivot = sphere_around(unplaced_layer(scene, layer_id).value().store->bounds()).centre};
}

bool check_placeable(App& app, uint64_t layer_id) {
  if (is_primary(app.scene, layer_id) && app.renderer.is_streaming()) {
    app.messages.notify_warning(
        "This cloud is too large to reposition — it is streamed from disk rather than held in memory. Moving it would "
        "have to rewrite every point.");
    return false;
  }
  if (unplaced_layer(app.scene, layer_id)) return true;
  app.messages.notify_warning("Only point clouds can be repositioned.");
  return false;
}

bool apply_layer_placement(App& app, uint64_t layer_id, const Placement& placement) {
  SceneState& scene = app.scene;
  const UnplacedLayer unplaced = unplaced_layer(scene, layer_id).value();
  if (!placement.is_neutral()) {
    if (const Status room = require_memory("a moved copy of this cloud", moved_copy_bytes(unplaced), 1); !room) {
      app.messages.notify_warning("{}", room.error().chain());
      return false;
    }
  }
  UnplacedLayer placed = placed_copy(unplaced, placement);
  record_placement(scene, layer_id, placement, unplaced);
  forget_alignment_with(app, layer_id);
  if (const auto index = scene.layer_index(layer_id)) {
    show_placed_layer(app, *index, std::move(placed));
    return true;
  }

  apply_review_labels(app);
  scene.store = std::move(placed.store);
  forget_results_of_position(scene);
  show_replaced_cloud(app);
  return true;
}

void drop_alignment_result(App& app) {
  PlacingState& placing = *app.scene.placing;
  placing.pending_alignment.reset();
  auto& notice = app.messages.notice;
  if (notice && std::ranges::find(placing.alignment_notices, notice->text) != placing.alignment_notices.end())
    notice.reset();
  placing.alignment_notices.clear();
}

void open_reposition(App& app, uint64_t layer_id) {
  SceneState& scene = app.scene;
  auto& edit = scene.placing->reposition;
  if ((edit && edit->layer_id == layer_id) || !check_placeable(app, layer_id)) return;
  const Placement placement = placement_of(scene, layer_id);
  edit = {layer_id, scene.find_item(layer_id)->name, placement, placement,
          move_step_for(unplaced_layer(scene, layer_id)->store->bounds())};
  app.messages.status("Reposition: drag the values, or type them.");
}

void apply_reposition_if_changed(App& app) {
  auto& edit = app.scene.placing->reposition;
  if (!edit || edit->edited == edit->applied) return;
  if (!edit->edited.is_finite()) edit->edited = edit->applied;
  // A refused move shows the placement that stays in force, and is not tried again every frame.
  if (!apply_layer_placement(app, edit->layer_id, Placement(edit->edited))) edit->edited = edit->applied;
}

}  // namespace qeb
