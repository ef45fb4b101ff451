#include "app/scene/layers.h"

#include "app/app.h"
#include "base/display.h"
#include "base/log.h"
#include "base/parallel.h"
#include "core/lod/build.h"
#include "core/meshing/sampling.h"

namespace qeb {
namespace {

// A model is sampled about as densely as the cloud that it will be compared with.
constexpr uint64_t kMinMeshSamples = 200'000;
constexpr uint64_t kMaxMeshSamples = 4'000'000;

struct LayerData {
  PointStore store;
  std::optional<MeshData> mesh;
};

Result<LayerData> sample_model(const SceneState& scene, std::string_view name, MeshData mesh) {
  const uint64_t wanted = scene.store ? scene.store->point_count : kMaxMeshSamples;
  PointCloud sample = sample_mesh_points(mesh, std::clamp(wanted, kMinMeshSamples, kMaxMeshSamples));
  if (sample.points.empty()) return fail("That model has no surface to sample.");
  log::info("qeb::app", "mesh layer '{}': {} triangles sampled to {} surface points", name, mesh.triangle_count(),
            sample.points.size());
  MeshData surface{.positions = std::move(mesh.positions), .indices = std::move(mesh.indices)};
  surface.set_extent(mesh);
  return LayerData{QEB_TRY(build_point_store(std::move(sample))), std::move(surface)};
}

Result<LayerData> layer_data_of(const SceneState& scene, LoadedDataset& dataset) {
  if (auto* store = std::get_if<PointStore>(&dataset.data)) return LayerData{std::move(*store)};
  if (auto* splats = std::get_if<SplatSet>(&dataset.data)) {
    return LayerData{QEB_TRY(build_point_store(pack_points(*splats)))};
  }
  return sample_model(scene, dataset.name, std::get<MeshData>(std::move(dataset.data)));
}

// Rebases an extent onto `origin`; returns the shift that its positions need.
Vec3 rebase(Extent& extent, DVec3 origin) {
  const Vec3 shift(std::exchange(extent.origin, origin) - origin);
  extent.set_bounds({extent.bounds_min + shift, extent.bounds_max + shift});
  return shift;
}

void move_to_origin(LayerData& layer, DVec3 origin) {
  if (const Vec3 shift = rebase(layer.store, origin); shift != Vec3(0)) {
    auto& points = points_make_owned(layer.store.points);
    parallel_for(points.size(), [&](size_t i) { points[i].pos += shift; });
    for (LodNode& node : layer.store.nodes) node.centre += shift;
  }
  if (!layer.mesh) return;
  const Vec3 shift = rebase(*layer.mesh, origin);
  for (Vec3& position : layer.mesh->positions) position += shift;
}

}  // namespace

uint64_t add_scene_item(App& app, std::string name, LayerKind kind, const Extent& extent, uint64_t element_count) {
  SceneItem& item = app.scene.items.emplace_back(
      SceneItem{.id = app.next_item_id++, .element_count = element_count, .name = std::move(name), .kind = kind});
  item.set_extent(extent);
  select_layer(app.scene, item.id);
  return item.id;
}

bool add_comparison_layer(App& app, LoadedDataset dataset, const fs::path& path, std::optional<double> frame_at) {
  SceneState& scene = app.scene;
  const Vec3 shift(dataset.extent().origin - scene.scene_origin);
  auto data = layer_data_of(scene, dataset);
  if (!data) {
    app.messages.notify_error("{}", data.error().chain());
    return false;
  }
  move_to_origin(*data, scene.scene_origin);

  const auto store = std::make_shared<const PointStore>(std::move(data->store));
  app.renderer.add_point_layer(*store);
  scene.comparison_layers.push_back({
      .path = path,
      .store = store,
      .item_id = add_scene_item(app, dataset.name, LayerKind::PointCloud, *store, store->point_count),
      .mesh = data->mesh ? std::make_shared<const MeshData>(*std::move(data->mesh)) : nullptr,
  });
  scene.scene_bounds.add(store->bounds());
  // The height ramp spans the whole scene, which may just have grown.
  if (scene.colouring.colour_mode == ColourMode::height()) recolour_points(app);

  const ViewSphere sphere{dataset.view_sphere.centre + shift, dataset.view_sphere.radius};
  if (frame_at) glide_to(app, sphere, *frame_at, CameraTransition::Kind::AddedLayer);
  app.messages.status("Added layer {} — {} points.", dataset.name, format_thousands(store->point_count));
  return true;
}

void toggle_item_visibility(App& app, uint64_t id) {
  SceneItem* item = app.scene.find_item(id);
  if (!item) return;
  item->visible = !item->visible;
  if (const auto layer = app.scene.layer_index(id)) app.renderer.set_layer_visible(*layer, item->visible);
}

void select_layer(SceneState& scene, uint64_t id) {
  const SceneItem* item = scene.find_item(id);
  if (!item) return;
  scene.selected_layer = id;
  scene.selected_kind = item->kind;
}

void select_item(App& app, uint64_t id) {
  if (!app.scene.find_item(id)) return;
  select_layer(app.scene, id);
  frame_scene(app);
}

}  // namespace qeb
