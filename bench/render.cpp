#include <memory>

#include "bench.h"
#include "core/lod/build.h"
#include "io/cache/index_cache.h"
#include "io/load.h"
#include "render/renderer.h"

namespace qeb::bench {
namespace {

constexpr gpu::Size kViewSize{1440, 900};
constexpr uint64_t kEcoPointBudget = 3'000'000;

// From the index cache if the file has one.
Result<PointStore> indexed_cloud(const fs::path& path) {
  if (auto cached = open_point_store_cache(path)) return *std::move(cached);
  Progress progress;
  auto data = QEB_TRY(load_file(path, progress));
  if (!std::holds_alternative<PointCloud>(data)) return fail("{} is not a point cloud", path);
  return build_point_store(std::get<PointCloud>(std::move(data)));
}

// Close enough for the cloud to fill most of the view.
OrbitCamera camera_on(const PointStore& store) {
  OrbitCamera camera;
  camera.frame_sphere(store.bounds().centre(), store.bounds().diagonal() / 2);
  camera.distance /= 2.5f;
  return camera;
}

FrameParams eco_frame(const OrbitCamera& camera, const PointStore& store) {
  auto frame = FrameParams::of(camera, kViewSize);
  frame.edl_on = frame.surface_recon = frame.show_grid = true;
  frame.grid_z = store.bounds_min.z;
  frame.grid_spacing = store.bounds().diagonal() / 10;
  return frame;
}

void draw_live_frame(gpu::Device& device, Renderer& renderer, const gpu::Texture& window, const FrameParams& frame) {
  auto encoder = device.create_encoder();
  renderer.prepare(encoder, frame);
  {
    auto pass = encoder.begin_pass({"window", {{window, gpu::Colour{}}}});
    renderer.paint(pass);
  }
  device.submit(std::move(encoder));
  device.wait_idle();
}

// One live frame in the Eco quality, once the cloud is on the GPU and the driver has warmed up.
Result<uint64_t> render(Arguments arguments, Meter& meter) {
  const auto store = std::make_shared<const PointStore>(QEB_TRY(indexed_cloud(arguments[0])));
  auto device = QEB_TRY(gpu::Device::create());
  const auto window = device.create_texture({"window", kViewSize, gpu::Format::Bgra8Unorm, true});
  Renderer renderer(device, gpu::Format::Bgra8Unorm);
  renderer.set_point_budget(kEcoPointBudget);
  renderer.show_indexed_cloud(store);

  auto camera = camera_on(*store);
  renderer.render_headless(eco_frame(camera, *store));
  draw_live_frame(device, renderer, window, eco_frame(camera, *store));
  camera.orbit(1, 0);
  meter.measure([&] { draw_live_frame(device, renderer, window, eco_frame(camera, *store)); });
  if (device.error_count() > 0) return fail("the GPU reported an error");
  return renderer.stats().drawn;
}

// One node selection at the default budget, with the hysteresis of the frame before.
Result<uint64_t> select(Arguments arguments, Meter& meter) {
  const auto store = QEB_TRY(indexed_cloud(arguments[0]));
  const auto frame = FrameParams::of(camera_on(store), kViewSize);
  const RenderSettings settings;
  const LodView view{frame.world_view_proj, frame.eye, frame.proj_factor};
  const LodRules rules{settings.lod_budget, settings.split_px, settings.lod_sticky, false};
  const auto before = select_lod_nodes(store.nodes, view, rules, {});
  return meter.measure([&] { return select_lod_nodes(store.nodes, view, rules, before.refined); }).point_total;
}

const Case kRender("render", "FILE", render);
const Case kSelect("select", "FILE", select);

}  // namespace
}  // namespace qeb::bench
