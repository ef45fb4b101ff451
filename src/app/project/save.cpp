#include "app/app.h"
#include "app/graph/graph.h"
#include "app/project/project.h"
#include "app/project/project_file.h"
#include "app/project/saved_view.h"
#include "app/review/review.h"
#include "base/display.h"
#include "os/file.h"

namespace qeb {
namespace {

constexpr uint32_t kManifestVersion = 1;

template <class T>
PerPoint<T> if_one_per_point(const PerPoint<T>& labels, uint64_t point_count) {
  return labels && point_count > 0 && labels->size() == point_count ? labels : nullptr;
}

void record_layers(const SceneState& scene, Manifest& manifest) {
  const auto record_placement = [&](uint64_t id, int32_t slot) {
    const auto placed = scene.layer_placements.find(id);
    if (placed != scene.layer_placements.end()) manifest.placements.push_back({slot, placed->second});
  };
  record_placement(scene.items.front().id, SavedPlacement::kPrimarySlot);
  for (const ComparisonLayer& layer : scene.comparison_layers) {
    record_placement(layer.item_id, static_cast<int32_t>(manifest.layers.size()));
    manifest.layers.push_back(os::absolute_path(layer.path));
  }
}

void record_class_layers(const ClassLayerState& classes, Manifest& manifest) {
  for (size_t id = 0; id < Taxonomy::kMaxClasses; ++id) {
    if (classes.is_hidden(id)) manifest.class_hidden.push_back(id);
    if (classes.is_locked(id)) manifest.class_locked.push_back(id);
  }
}

Manifest manifest_of(const App& app) {
  const SceneState& scene = app.scene;
  const OrbitCamera& camera = app.view.camera;
  Manifest manifest{
      .version = kManifestVersion,
      .source = os::absolute_path(*scene.source_path),
      .fingerprint = source_fingerprint(scene),
      .up_axis = std::to_underlying(scene.up_axis),
      .scene_origin = scene.scene_origin,
      .camera = {camera.target, camera.yaw, camera.pitch, camera.distance, camera.fov_y, camera.znear, camera.zfar},
      .measure_mode = std::string(measure_mode_key(app.settings.measure_mode)),
      .measure_a = scene.measurement.a,
      .measure_b = scene.measurement.b,
      .measure_poly = scene.measurement.polygon,
      .class_kind = std::string(model_info(scene.labels.class_kind).key),
      .labels_are_tiled = scene.labels.labels_are_tiled,
      .seg_count = scene.labels.seg_count,
      .deviation_ref = scene.derived.deviation ? scene.derived.deviation->reference_name : "",
      .deviation_tol = app.settings.deviation_tol,
      .view = saved_view_key(scene),
      .spaces = saved_spaces_from_scene(*scene.graph),
  };
  record_layers(scene, manifest);
  record_class_layers(scene.labels.class_layers, manifest);
  return manifest;
}

}  // namespace

bool check_can_save_project(App& app) {
  if (refuse_while_loading(app)) return false;
  if (app.scene.source_path) return true;
  app.messages.notify_warning("{}", kNoProjectSource);
  return false;
}

fs::path default_project_path(const App& app) {
  return app.scene.project_path.value_or(fs::path(*app.scene.source_path).replace_extension(".qebproj"));
}

void save_project(App& app, const fs::path& target) {
  if (!check_can_save_project(app)) return;
  apply_review_labels(app);
  SceneState& scene = app.scene;
  const ProjectData project{manifest_of(app), if_one_per_point(scene.labels.segment_labels, scene.point_count()),
                            if_one_per_point(scene.labels.class_labels, scene.point_count()),
                            if_one_per_point(scene.labels.instance_labels, scene.point_count())};
  if (const Status saved = save_project_manifest(project, target); !saved) {
    return app.messages.notify_error("Could not save the project: {}", saved.error().chain());
  }

  scene.project_path = target;
  app.messages.status("Saved project {}.", display_name(target, target.native()));
  if (project.has_labels() && scene.is_preview) {
    app.messages.notify_warning(
        "Saved — but this analysis ran on a decimated subset, so its labels cannot be re-bound when the full file is "
        "reopened. Re-run with \"Full detail (tiled)\" to save labels that survive.");
  }
}

}  // namespace qeb
