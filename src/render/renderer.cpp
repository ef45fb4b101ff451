// The renderer's content. Its frames are in renderer_frames.cpp.

#include "render/renderer.h"

#include "render/renderer_state.h"

namespace qeb {
namespace {

// Gives the old scene's GPU memory back before the new one asks for its own.
RenderScene& new_scene(RendererState& state, uint64_t point_total) {
  state.scene = {.stats = {.point_total = point_total}};
  state.device.wait_idle();
  return state.scene;
}

void upload_layer(gpu::Device& device, PointLayer& layer, const PointStore& store) {
  layer.tree = {store.nodes};
  layer.points = ResidentPoints::upload(device, "qeb.points.layer", store);
  layer.point_count = store.point_count;
}

}  // namespace

Renderer::Renderer(gpu::Device& device, gpu::Format target_format, const RenderSettings& settings)
    : state_(std::make_unique<RendererState>(device, target_format, settings)) {}

Renderer::Renderer(Renderer&&) noexcept = default;
Renderer& Renderer::operator=(Renderer&&) noexcept = default;
Renderer::~Renderer() = default;

RendererState& Renderer::change() {
  state_->reusable_view.reset();
  return *state_;
}

void Renderer::show_indexed_cloud(std::shared_ptr<const PointStore> store) {
  auto& scene = new_scene(change(), store->point_count);
  scene.tree = {store->nodes};
  if (const uint64_t budget = gpu_point_budget(); points_slice(store->points).size_bytes() > budget) {
    scene.pool = PointPool::start(state_->device, store, budget);
  } else {
    scene.points = ResidentPoints::upload_gradually(state_->device, std::move(store));
  }
}

void Renderer::set_point_cloud(const PointStore& store, const PointColourFn& colour_of) {
  auto& scene = new_scene(change(), store.point_count);
  scene.tree = {store.nodes};
  scene.points = ResidentPoints::upload(state_->device, "qeb.points", store, colour_of);
}

void Renderer::set_splats(const SplatSet& splats) {
  auto& scene = new_scene(change(), splats.count);
  scene.splats = SplatLayer::upload(state_->device, state_->layouts, splats);
}

void Renderer::set_mesh_scene(const MeshData& mesh) {
  auto& scene = new_scene(change(), 0);
  set_mesh(mesh);
  scene.stats.drawn = scene.mesh.triangle_count();
}

void Renderer::set_resident_colours(const PointStore& store, const PointColourFn& colour_of) {
  auto& scene = change().scene;
  scene.points = {};
  state_->device.wait_idle();
  scene.points = ResidentPoints::upload(state_->device, "qeb.points", store, colour_of);
}

void Renderer::replace_splats(const SplatSet& splats) {
  auto& scene = change().scene;
  scene.splats = {};
  state_->device.wait_idle();
  scene.splats = SplatLayer::upload(state_->device, state_->layouts, splats);
}

bool Renderer::is_streaming() const { return state_->scene.pool.has_value(); }

void Renderer::set_stream_colours(PointColourFn colour_of, bool hide_stale) {
  if (is_streaming()) change().scene.pool->set_colours(std::move(colour_of), hide_stale);
}

void Renderer::set_point_normals(std::span<const Vec3> normals) {
  change().scene.points.set_normals(state_->device, normals);
}

uint64_t Renderer::point_budget() const { return state_->point_budget; }

void Renderer::set_point_budget(uint64_t points) {
  if (points != point_budget()) change().point_budget = points;
}

size_t Renderer::add_point_layer(const PointStore& store) {
  auto& layers = change().scene.layers;
  upload_layer(state_->device, layers.emplace_back(), store);
  return layers.size() - 1;
}

void Renderer::replace_point_layer(size_t index, const PointStore& store) {
  if (index < state_->scene.layers.size()) upload_layer(state_->device, change().scene.layers[index], store);
}

void Renderer::set_layer_visible(size_t index, bool visible) {
  const auto& layers = state_->scene.layers;
  if (index < layers.size() && layers[index].visible != visible) change().scene.layers[index].visible = visible;
}

uint64_t Renderer::layer_point_total() const {
  uint64_t total = 0;
  for (const PointLayer& layer : state_->scene.layers) total += layer.point_count;
  return total;
}

void Renderer::set_mesh(const MeshData& mesh) {
  change().scene.mesh = MeshLayer::upload(state_->device, state_->layouts, mesh);
}

void Renderer::set_voxels(const VoxelSet& voxels) {
  auto& scene = change().scene;
  scene.mesh = {};
  scene.voxels = VoxelLayer::upload(state_->device, state_->layouts, voxels);
  scene.voxels_shown = scene.voxels.count > 0;
}

void Renderer::set_voxel_view(bool shown) {
  if (voxel_count() > 0 && shown != voxels_shown()) change().scene.voxels_shown = shown;
}

bool Renderer::voxels_shown() const { return state_->scene.voxels_shown; }

uint32_t Renderer::voxel_count() const { return state_->scene.voxels.count; }

void Renderer::set_panorama(Bytes rgba, gpu::Size size, const PanoramaPose& pose) {
  clear_panorama();
  change().panorama = Panorama(state_->device, state_->layouts, rgba, size, pose);
}

void Renderer::set_pano_opacity(float opacity) {
  if (opacity != state_->panorama.opacity()) change().panorama.set_opacity(state_->device, opacity);
}

void Renderer::clear_panorama() {
  if (!state_->panorama.group()) return;
  change().panorama = {};
  state_->device.wait_idle();
}

bool Renderer::has_pending_work() const { return state_->scene.points.is_uploading() || !state_->scene.settled; }

const FrameStats& Renderer::stats() const { return state_->scene.stats; }

}  // namespace qeb
