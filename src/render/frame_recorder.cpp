#include "render/frame_recorder.h"

namespace qeb {
namespace {

constexpr gpu::Colour kSceneClear{0.043f, 0.047f, 0.055f, 1};
constexpr gpu::Colour kBlack{0, 0, 0, 1};
constexpr gpu::Colour kNothing{0, 0, 0, 0};
constexpr float kFarthest = 1;

constexpr uint32_t kQuadVertices = 6;
constexpr uint32_t kCubeVertices = 36;

void bind(gpu::RenderPass& pass, const gpu::Pipeline& pipeline, std::initializer_list<gpu::BindGroup> groups) {
  pass.set_pipeline(pipeline);
  for (uint32_t index = 0; const auto& group : groups) pass.set_bind_group(index++, group);
}

void widen_viewport(gpu::RenderPass& pass, float margin) {
  const Vec2 size = Vec2(pass.size().width, pass.size().height) + 2 * margin;
  pass.set_viewport({-margin, -margin, size.x, size.y});
}

class Recorder {
 public:
  Recorder(gpu::Encoder& encoder, const Pipelines& pipelines, const Targets& targets, const FramePlan& plan)
      : encoder_(encoder), pipelines_(pipelines), targets_(targets), plan_(plan) {}

  void record() {
    if (plan_.cloud_style == PointStyle::GaussianSurfels) record_surfel_gauss_passes();
    record_scene_pass();
    // The grid hides behind the reconstructed surface even where that is not shown.
    if (plan_.finish == Finish::Surface || (plan_.finish == Finish::EyeDome && plan_.grid)) record_fill_pass();
    if (plan_.finish == Finish::Surface && plan_.infill) record_push_pull();
    record_shade_pass();
  }

 private:
  void record_surfel_gauss_passes() {
    {
      auto pass = encoder_.begin_pass(
          {"qeb.surfel_gauss.depth_pass", {{targets_.scene_colour, kSceneClear}}, {{targets_.scene_depth, kFarthest}}});
      draw_quads(pass, pipelines_.surfel_gauss_depth, plan_.cloud);
    }
    auto pass = encoder_.begin_pass(
        {"qeb.surfel_gauss.accum_pass", {{targets_.surfel_sums, kNothing}}, {{targets_.scene_depth}}});
    draw_quads(pass, pipelines_.surfel_gauss_accum, plan_.cloud);
  }

  void record_scene_pass() {
    const bool gaussian = plan_.cloud_style == PointStyle::GaussianSurfels;
    const auto clear_depth = gaussian ? std::nullopt : std::optional(kFarthest);
    auto pass = encoder_.begin_pass(
        {"qeb.scene.pass", {{targets_.scene_colour, kSceneClear}}, {{targets_.scene_depth, clear_depth}}});

    draw_screen(pass, pipelines_.background, {});
    if (gaussian) draw_screen(pass, pipelines_.surfel_gauss_resolve, {targets_.surfel_sums_group});
    if (plan_.mesh) draw_mesh(pass, *plan_.mesh);
    if (plan_.voxels) {
      bind(pass, pipelines_.voxel, {plan_.globals, plan_.voxels->group});
      pass.draw(saturate_cast<uint32_t>(uint64_t{plan_.voxels->count} * kCubeVertices));
    }
    if (plan_.cloud_style == PointStyle::OpaqueSurfels) draw_quads(pass, pipelines_.surfel, plan_.cloud);
    if (plan_.cloud_style == PointStyle::Sprites) draw_sprites(pass, plan_.cloud);
    draw_sprites(pass, plan_.layers);
    if (plan_.splats) {
      bind(pass, pipelines_.splat, {plan_.splats->group});
      pass.draw(plan_.splats->count * kQuadVertices);
    }
  }

  void draw_mesh(gpu::RenderPass& pass, const MeshLayer& mesh) {
    bind(pass, pipelines_.mesh, {plan_.globals, mesh.texture});
    pass.set_vertex_buffer(0, mesh.vertices);
    pass.set_index_buffer(mesh.indices, gpu::IndexFormat::Uint32);
    pass.draw_indexed(3 * mesh.triangle_count());
  }

  void draw_quads(gpu::RenderPass& pass, const gpu::Pipeline& pipeline, std::span<const PointBatch> batches) {
    bind(pass, pipeline, {plan_.globals});
    for (const PointBatch& batch : batches) {
      pass.set_vertex_buffer(0, batch.points, batch.first * sizeof(PackedPoint));
      pass.set_vertex_buffer(1, batch.normals, batch.first * sizeof(uint32_t));
      pass.draw(kQuadVertices, batch.count);
    }
  }

  void draw_sprites(gpu::RenderPass& pass, std::span<const PointBatch> batches) {
    if (batches.empty()) return;
    if (!plan_.point_primitive_margin) return draw_quads(pass, pipelines_.point_quads, batches);

    bind(pass, pipelines_.point_primitives, {plan_.globals});
    widen_viewport(pass, *plan_.point_primitive_margin);
    for (const PointBatch& batch : batches) {
      pass.set_vertex_buffer(0, batch.points, batch.first * sizeof(PackedPoint));
      pass.draw(batch.count);
    }
    widen_viewport(pass, 0);
  }

  void record_fill_pass() {
    {
      auto pass = encoder_.begin_pass({"qeb.occupancy.pass", {{targets_.occupancy, kNothing}}});
      draw_screen(pass, pipelines_.occupancy, {targets_.scene_group});
    }
    auto pass =
        encoder_.begin_pass({"qeb.fill.pass", {{targets_.filled_colour, kBlack}, {targets_.filled_depth, kBlack}}});
    draw_screen(pass, pipelines_.fill, {plan_.globals, targets_.scene_group, targets_.occupancy_group});
  }

  void record_push_pull() {
    const auto& pyramid = targets_.pyramid;
    {
      auto pass = encoder_.begin_pass({"qeb.pp.init", {{pyramid.front().texture, kNothing}}});
      draw_screen(pass, pipelines_.push_pull_init, {targets_.filled_group});
    }
    for (size_t level = 1; level < pyramid.size(); ++level) {
      auto pass = encoder_.begin_pass({"qeb.pp.down", {{pyramid[level].texture, kNothing}}});
      draw_screen(pass, pipelines_.push_pull_down, {pyramid[level - 1].group});
    }
  }

  void record_shade_pass() {
    auto pass = encoder_.begin_pass({"qeb.shade.pass", {{targets_.shaded, kBlack}}});
    if (plan_.finish == Finish::Copy) return draw_screen(pass, pipelines_.copy, {targets_.scene_group});

    if (plan_.finish == Finish::Surface) {
      draw_screen(pass, pipelines_.shade, {plan_.globals, targets_.shade_group});
    } else {
      draw_screen(pass, pipelines_.edl, {plan_.globals, targets_.scene_group});
    }
    if (plan_.panorama) draw_screen(pass, pipelines_.panorama, {plan_.globals, plan_.panorama});
    if (plan_.grid) draw_screen(pass, pipelines_.grid, {plan_.globals, targets_.filled_group});
  }

  gpu::Encoder& encoder_;
  const Pipelines& pipelines_;
  const Targets& targets_;
  const FramePlan& plan_;
};

}  // namespace

void draw_screen(gpu::RenderPass& pass, const gpu::Pipeline& pipeline, std::initializer_list<gpu::BindGroup> groups) {
  bind(pass, pipeline, groups);
  pass.draw(3);
}

void record_frame(gpu::Encoder& encoder, const Pipelines& pipelines, const Targets& targets, const FramePlan& plan) {
  if (targets.complete) Recorder(encoder, pipelines, targets, plan).record();
}

}  // namespace qeb
