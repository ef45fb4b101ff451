// The view, as `Globals` in uniforms.h lays it out. Pixels are those of the render targets.
layout(set = 0, binding = 0) uniform Globals {
  mat4 view_proj;  // data space to clip space
  vec2 viewport;
  float point_size;
  float edl;
  float znear;
  float zfar;
  float mesh_mode;
  float slab_half;
  vec3 eye;  // data space
  float proj_factor;
  mat4 inv_view_proj;  // clip space to world space
  float grid_z;
  float grid_spacing;
  float grid_shown;
  float grid_fade;
  vec3 world_eye;
  float effects;
  vec4 clip_slab;
  float sprite_max;
  float sprite_fill;
  float sprite_floor;
  float sprite_hard_floor;
} globals;
