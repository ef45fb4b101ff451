#include "render/uniforms.h"

#include <glm/matrix.hpp>

#include <algorithm>

namespace qeb {
namespace {

constexpr float kMaxRenderScale = 4;
constexpr float kMaxSupersampledPixels = 9'000'000;

constexpr float kEyeDomeStrength = 300;
constexpr float kGridFadeSpacings = 80;

// A sprite is never less than one render-target pixel across.
constexpr float kHardFloorPx = 0.5f;

Vec2 as_vector(gpu::Size size) { return {size.width, size.height}; }

Vec4 data_slab_plane(const FrameParams& frame) {
  if (!frame.slab_on) return {0, 0, 1, 0};
  return {glm::transpose(Mat3(frame.data_to_world)) * frame.slab_normal, frame.slab_offset};
}

}  // namespace

float render_scale_in_force(const FrameParams& frame, uint32_t max_texture_dimension, bool gpu_memory_pressure) {
  if (gpu_memory_pressure) return 1;
  const Vec2 size = glm::max(as_vector(frame.size_px), 1.0f);
  const float within_pixels = std::sqrt(kMaxSupersampledPixels / (size.x * size.y));
  const float within_texture = static_cast<float>(max_texture_dimension) / std::max(size.x, size.y);
  const float most = std::clamp(std::min(within_pixels, within_texture), 1.0f, kMaxRenderScale);
  return std::min(std::fmax(frame.render_scale, kMinRenderScale), most);
}

FrameParams at_render_scale(FrameParams frame, float scale) {
  const Vec2 size = glm::max(glm::round(as_vector(frame.size_px) * std::max(scale, 1.0f)), 1.0f);
  frame.size_px = {saturate_cast<uint32_t>(size.x), saturate_cast<uint32_t>(size.y)};
  frame.proj_factor *= scale;
  frame.sprite_scale *= scale;
  return frame;
}

Globals build_globals(const FrameParams& frame, const RenderSettings& settings) {
  const float sprite_max = settings.splat_max_px * frame.sprite_scale;
  return {.view_proj = frame.world_view_proj * frame.data_to_world,
          .viewport = as_vector(frame.size_px),
          .point_size = frame.point_size,
          .edl = frame.edl_on ? kEyeDomeStrength : 0,
          .znear = frame.znear,
          .zfar = frame.zfar,
          .mesh_mode = static_cast<float>(frame.mesh_mode),
          .slab_half = frame.slab_on ? frame.slab_half : 0,
          .eye = glm::inverse(frame.data_to_world) * Vec4(frame.eye, 1),
          .proj_factor = frame.proj_factor,
          .inv_view_proj = glm::inverse(frame.world_view_proj),
          .grid_z = frame.grid_z,
          .grid_spacing = frame.grid_spacing,
          .grid_shown = frame.show_grid ? 1.0f : 0.0f,
          .grid_fade = kGridFadeSpacings * frame.grid_spacing,
          .world_eye = frame.eye,
          .effects = (frame.fx_shading ? 1.0f : 0.0f) + (frame.fx_infill ? 2.0f : 0.0f),
          .clip_slab = data_slab_plane(frame),
          .sprite_max = sprite_max,
          .sprite_fill = settings.splat_fill,
          .sprite_floor = std::min(settings.splat_min_px * frame.sprite_scale, sprite_max),
          .sprite_hard_floor = std::min(kHardFloorPx, sprite_max)};
}

SplatUniforms build_splat_uniforms(const FrameParams& frame, const Globals& globals) {
  return {
      frame.world_view * frame.data_to_world, frame.proj, globals.viewport, {globals.slab_half, 0}, globals.clip_slab};
}

Vec3 data_view_direction(const FrameParams& frame) {
  return normalize_or(Vec3(glm::inverse(frame.data_to_world) * Vec4(frame.view_dir, 0)), Vec3(0));
}

}  // namespace qeb
