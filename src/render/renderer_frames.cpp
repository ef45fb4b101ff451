// The renderer's frames: what each one draws, and how live and headless ones differ.

#include <chrono>
#include <thread>

#include "base/log.h"
#include "render/renderer_state.h"

namespace qeb {
namespace {

using namespace std::chrono_literals;

constexpr auto kSettleTimeLimit = 30s;
constexpr auto kSettlePollInterval = 2ms;

// A live frame draws what has arrived; a headless one waits for the rest.
enum class Pace { Live, Headless };

void resize_targets(RendererState& state, gpu::Size size) {
  if (size == state.targets.size) return;
  state.targets = {};
  state.device.wait_idle();
  state.targets = Targets::make(state.device, state.layouts, state.target_format, size);
}

// Chooses the content of one frame and brings the GPU's copy of it up to date.
class FramePlanner {
 public:
  // `frame` is in render-target pixels.
  FramePlanner(RendererState& state, const FrameParams& frame, Pace pace)
      : state_(state),
        scene_(state.scene),
        frame_(frame),
        globals_(build_globals(frame, state.settings)),
        pace_(pace) {}

  FramePlan plan() && {
    state_.device.write_buffer(state_.globals.buffer, 0, bytes_of_value(globals_));
    scene_.stats = {.point_total = scene_.stats.point_total};
    scene_.settled = true;
    plan_ = {.globals = state_.globals.group,
             .point_primitive_margin = point_primitive_margin(),
             .infill = frame_.fx_infill,
             .grid = frame_.show_grid,
             .panorama = frame_.panorama_on ? state_.panorama.group() : gpu::BindGroup()};
    plan_content();
    plan_.finish = choose_finish();
    return std::move(plan_);
  }

 private:
  void plan_content() {
    if (frame_.mesh_visible && scene_.mesh.triangle_count() > 0) {
      plan_.mesh = &scene_.mesh;
      scene_.stats.drawn = scene_.mesh.triangle_count();
    } else if (scene_.voxels_shown) {
      plan_.voxels = &scene_.voxels;
      scene_.stats.drawn = scene_.voxels.count;
      return;
    }
    if (!frame_.cloud_visible) return;

    plan_layers();
    if (scene_.splats && !plan_.mesh) {
      plan_splats(*scene_.splats);
    } else if (scene_.pool) {
      plan_streamed_cloud(*scene_.pool);
    } else {
      plan_resident_cloud();
    }
  }

  Finish choose_finish() const {
    // The live view keeps its unlit look while a mesh is merely hidden; an image does not.
    const bool has_mesh = pace_ == Pace::Live ? scene_.mesh.triangle_count() > 0 : plan_.mesh != nullptr;
    if (has_mesh || plan_.voxels) return Finish::Copy;
    return frame_.surface_recon ? Finish::Surface : Finish::EyeDome;
  }

  // The margin is the one that shaders/point_primitive.vert assumes.
  std::optional<float> point_primitive_margin() const {
    const gpu::Limits& limits = state_.device.limits();
    const float margin = std::ceil(globals_.sprite_max);
    const float widened = std::max(globals_.viewport.x, globals_.viewport.y) + 2 * margin;
    const bool fits = 2 * globals_.sprite_max <= limits.max_point_size && widened <= limits.max_viewport_dimension;
    return state_.settings.point_primitives && fits ? std::optional(margin) : std::nullopt;
  }

  LodSelection select(LodTree& tree, uint64_t point_budget) {
    const LodView view{globals_.view_proj, globals_.eye, globals_.proj_factor};
    const LodRules rules{point_budget, state_.settings.split_px, state_.settings.lod_sticky, lod_frontier_only()};
    auto selection = select_lod_nodes(tree.nodes, view, rules, tree.refined);
    tree.refined = selection.refined;
    scene_.stats.lod.add(selection.stats);
    return selection;
  }

  void count_points(uint64_t points) {
    scene_.stats.drawn += points;
    scene_.stats.points_drawn += points;
  }

  void plan_layers() {
    for (PointLayer& layer : scene_.layers) {
      if (!layer.visible) continue;
      const auto selection = select(layer.tree, state_.settings.lod_budget);
      layer.points.add_batches(selection.ranges, plan_.layers);
      count_points(selection.point_total);
    }
  }

  void plan_resident_cloud() {
    const auto selection = select(scene_.tree, state_.point_budget);
    scene_.points.add_batches(selection.ranges, plan_.cloud);
    count_points(selection.point_total);
    if (frame_.surfels_on && scene_.points.has_normals()) {
      plan_.cloud_style = surfels_opaque() ? PointStyle::OpaqueSurfels : PointStyle::GaussianSurfels;
    }
  }

  void plan_streamed_cloud(PointPool& pool) {
    const auto wanted = select(scene_.tree, state_.point_budget).ranges;
    const auto deadline = std::chrono::steady_clock::now() + kSettleTimeLimit;
    auto update = update_point_pool(pool, wanted);
    while (pace_ == Pace::Headless && !update.settled && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(kSettlePollInterval);
      update = update_point_pool(pool, wanted);
    }
    plan_.cloud = std::move(update.batches);
    scene_.settled = update.settled;
    for (const PointBatch& batch : plan_.cloud) count_points(batch.count);
  }

  PoolUpdate update_point_pool(PointPool& pool, std::span<const DrawRange> wanted) {
    auto update = pool.update(state_.device, wanted, frame_.frame_ms);
    if (pool_debug()) {
      log::plain("[pool] {}: want {} nodes, resident {}, pending {}",
                 pace_ == Pace::Live ? "prepare" : "offscreen settle", wanted.size(), update.batches.size(),
                 update.missing);
    }
    return update;
  }

  void plan_splats(SplatLayer& splats) {
    state_.device.write_buffer(splats.uniforms, 0, bytes_of_value(build_splat_uniforms(frame_, globals_)));
    const SortRequest view{globals_.eye, data_view_direction(frame_)};
    const auto order = pace_ == Pace::Live ? splats.sorter.exchange(view) : splats.sorter.sort_now(view);
    if (order) state_.device.write_buffer(splats.order, 0, bytes_of(*order));
    plan_.splats = &splats;
    scene_.settled = !splats.sorter.is_sorting();
    count_points(splats.count);
    scene_.stats.lod = {};
  }

  RendererState& state_;
  RenderScene& scene_;
  const FrameParams& frame_;
  const Globals globals_;
  const Pace pace_;
  FramePlan plan_;
};

void draw_picture(RendererState& state, gpu::Encoder& encoder, const FrameParams& frame, Pace pace) {
  resize_targets(state, frame.size_px);
  record_frame(encoder, state.pipelines, state.targets, FramePlanner(state, frame, pace).plan());
}

}  // namespace

FrameOutcome Renderer::prepare(gpu::Encoder& encoder, const FrameParams& frame) {
  auto& state = *state_;
  auto& device = state.device;
  const float scale = render_scale_in_force(frame, device.limits().max_texture_dimension, device.gpu_memory_pressure());

  FrameParams view = frame;
  view.frame_ms = 0;
  view.render_scale = scale;
  if (view == state.reusable_view && !has_pending_work()) return FrameOutcome::Reused;

  const DownsampleUniforms resolve{scale, std::clamp(frame.sharpen, 0.0f, 1.0f)};
  device.write_buffer(state.downsample.buffer, 0, bytes_of_value(resolve));
  state.scene.points.continue_upload(device);
  draw_picture(state, encoder, at_render_scale(frame, scale), Pace::Live);
  state.reusable_view = view;
  return FrameOutcome::Drawn;
}

void Renderer::paint(gpu::RenderPass& pass) const {
  draw_screen(pass, state_->pipelines.downsample, {state_->targets.shaded_group, state_->downsample.group});
}

RenderedImage Renderer::render_headless(const FrameParams& frame) {
  auto& state = change();
  auto& device = state.device;
  const uint64_t errors_before = device.error_count();

  while (state.scene.points.is_uploading()) state.scene.points.continue_upload(device);
  auto encoder = device.create_encoder();
  draw_picture(state, encoder, at_render_scale(frame, 1), Pace::Headless);
  device.submit(std::move(encoder));
  if (!state.targets.complete) return {};

  auto pixels = device.read_texture(state.targets.shaded);
  if (!pixels || device.error_count() != errors_before) return {};
  return {state.targets.size.width, state.targets.size.height, *std::move(pixels)};
}

}  // namespace qeb
