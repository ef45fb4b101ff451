#version 450
// Points as screen-sized sprites, one instanced quad each.
#include "packed_point.glsl"

layout(location = 0) flat out vec4 colour_and_half_size;
layout(location = 1) out vec2 corner;

void main() {
  corner = sprite_corner(gl_VertexIndex);
  if (point_is_cut_away()) {
    colour_and_half_size = vec4(0.0);
    gl_Position = kCulled;
    return;
  }

  float half_size = sprite_half_size();
  colour_and_half_size = vec4(point_colour(), half_size);

  vec4 clip = globals.view_proj * vec4(position, 1.0);
  clip.xy += corner * half_size / globals.viewport * 2.0 * clip.w;
  gl_Position = clip;
}
