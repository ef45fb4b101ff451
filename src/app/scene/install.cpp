#include "app/scene/install.h"

#include "app/app.h"
#include "app/export/image_export.h"
#include "app/graph/graph_state.h"
#include "app/measure/measure_state.h"
#include "app/panorama/e57_photos.h"
#include "app/panorama/panorama.h"
#include "app/placing/placing.h"
#include "app/project/project.h"
#include "app/report/report_state.h"
#include "app/review/review_state.h"
#include "app/scene/layers.h"
#include "base/display.h"

namespace qeb {
namespace {

void take_data(App& app, LoadedDataset& dataset) {
  SceneState& scene = app.scene;
  if (auto* store = std::get_if<PointStore>(&dataset.data)) {
    scene.store = std::make_shared<const PointStore>(std::move(*store));
    app.renderer.show_indexed_cloud(scene.store);
  } else if (auto* splats = std::get_if<SplatSet>(&dataset.data)) {
    scene.splats = std::make_shared<const SplatSet>(std::move(*splats));
    app.renderer.set_splats(*scene.splats);
  } else {
    scene.scene_mesh = std::make_shared<const MeshData>(std::get<MeshData>(std::move(dataset.data)));
    app.renderer.set_mesh_scene(*scene.scene_mesh);
  }
  scene.source_cameras = std::move(dataset.source_cameras);
}

void report_loaded(App& app) {
  const SceneItem& item = app.scene.items.front();
  app.messages.status("Loaded {} — {} {}.", item.name, format_thousands(item.element_count),
                      item.kind == LayerKind::GaussianSplat ? "splats" : "points");
  if (const size_t cameras = app.scene.source_cameras.size(); cameras > 0) {
    app.messages.status_line +=
        fmt::format(" {} source cameras{}.", cameras, app.settings.show_cameras ? "" : " (overlay is off)");
  }
}

}  // namespace

void install_dataset(App& app, LoadedDataset dataset, double now, InstallOptions options) {
  exit_panorama(app);
  drop_unrendered_image(app);
  // Whether the graph is drawn over the scene is the user's way of working, not a property of the last scene.
  const bool graph_over_scene = app.scene.graph->view.scene_overlay;
  // A registration's result goes with its scene, and so do the warnings that it left in the message bar.
  drop_alignment_result(app);
  SceneState& scene = app.scene = {};
  scene.graph->view.scene_overlay = graph_over_scene;
  // The subject names the survey; the client, date and note usually hold for the next one too.
  app.report->settings.report_subject.clear();
  scene.source_path = std::move(options.source_path);
  scene.is_preview = options.is_preview;
  scene.scene_origin = dataset.extent().origin;
  scene.scene_bounds = dataset.extent().bounds();
  scene.view_sphere = dataset.view_sphere;
  add_scene_item(app, dataset.name, dataset.kind(), dataset.extent(), dataset.count());
  take_data(app, dataset);
  if (!scene.is_preview) start_e57_photos(scene);

  app.view.camera.projection = Perspective{};
  if (options.fresh) glide_to(app, scene.view_sphere, now, CameraTransition::Kind::NewScene);
  report_loaded(app);
}

void open_demo_scene(App& app, DemoScene scene, double now, IfUnsaved if_unsaved) {
  if (refuse_while_loading(app)) return;
  if (if_unsaved == IfUnsaved::Ask && has_unsaved_changes(app)) {
    return request_confirmation(app, pending::OpenDemo{scene, now});
  }
  auto dataset = make_dataset(std::string(demo_dataset_name(scene)), generate_demo_data(scene));
  QEB_CHECK(dataset.has_value());
  const Bounds bounds = dataset->extent().bounds();
  dataset->view_sphere = {bounds.centre(), demo_view_radius(scene, bounds)};
  install_dataset(app, *std::move(dataset), now);
}

void forget_point_results(SceneState& scene) {
  std::erase_if(scene.items, [](const SceneItem& item) { return item.kind == LayerKind::Mesh; });
  scene.items.front().visible = true;
  scene.selected_layer = scene.items.front().id;
  scene.selected_kind = scene.items.front().kind;
  scene.labels = {};
  scene.derived = {};
  scene.jobs = {};
  *scene.graph = {};
  scene.measuring->forget_points();
  *scene.review = {.decompositions_made = scene.review->decompositions_made};
  scene.placing->unplaced_stores.erase(scene.items.front().id);
  scene.placing->reposition.reset();
  scene.placing->pending_alignment.reset();
  const ColourMode mode = scene.colouring.colour_mode;
  scene.colouring = {.colour_mode = mode == ColourMode::deviation() ? ColourMode::rgb() : mode};
}

void show_replaced_cloud(App& app) {
  SceneState& scene = app.scene;
  app.renderer.show_indexed_cloud(scene.store);
  scene.derived.surfel_normals_uploaded = false;
  scene.colouring.voxel_view = false;
  scene.colouring.recoloured = false;
  for (const ComparisonLayer& layer : scene.comparison_layers) {
    app.renderer.set_layer_visible(app.renderer.add_point_layer(*layer.store), scene.find_item(layer.item_id)->visible);
  }
  if (scene.derived.segment_mesh) app.renderer.set_mesh(*scene.derived.segment_mesh);
  recolour_points(app);
}

}  // namespace qeb
