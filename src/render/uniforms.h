#pragma once

// The uniform blocks of the shaders, and the view of a frame as the GPU and the level of detail need it.

#include "render/frame_params.h"
#include "render/settings.h"

namespace qeb {

// As shaders/globals.glsl declares it. Pixels are those of the render targets.
struct Globals {
  Mat4 view_proj;  // Data space to clip space.
  Vec2 viewport;
  float point_size;
  float edl;
  float znear;
  float zfar;
  float mesh_mode;
  float slab_half;  // 0 without a slab.
  Vec3 eye;         // In data space.
  float proj_factor;
  Mat4 inv_view_proj;  // Clip space to world space.
  float grid_z;
  float grid_spacing;
  float grid_shown;
  float grid_fade;  // The distance at which the grid has faded out.
  Vec3 world_eye;
  float effects;   // 1 for occlusion and rim light, plus 2 for infill.
  Vec4 clip_slab;  // The slab's centre plane in data space.
  float sprite_max;
  float sprite_fill;
  float sprite_floor;
  float sprite_hard_floor;
};
static_assert(sizeof(Globals) == 240);

// As shaders/splat.vert declares it.
struct SplatUniforms {
  Mat4 view;  // Data space to camera space.
  Mat4 proj;
  Vec2 viewport;
  Vec2 slab_half_and_padding;
  Vec4 clip_slab;
};
static_assert(sizeof(SplatUniforms) == 160);

// As shaders/downsample.frag declares it.
struct DownsampleUniforms {
  float scale;
  float sharpen;
  Vec2 padding{};
};

// The supersampling that a live frame gets: what it asks for, within the pixels and the texture size to be had.
float render_scale_in_force(const FrameParams& frame, uint32_t max_texture_dimension, bool gpu_memory_pressure);

// The frame in render-target pixels. A scale below 1 keeps the size and only shrinks the points.
FrameParams at_render_scale(FrameParams frame, float scale);

Globals build_globals(const FrameParams& frame, const RenderSettings& settings);
SplatUniforms build_splat_uniforms(const FrameParams& frame, const Globals& globals);

// The unit view direction in data space, or zero.
Vec3 data_view_direction(const FrameParams& frame);

}  // namespace qeb
