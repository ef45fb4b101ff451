#version 450
// The picture of point.vert from point primitives, at a sixth of the vertex work.
#include "packed_point.glsl"

layout(location = 0) flat out vec4 colour_and_half_size;

void main() {
  if (point_is_cut_away()) {
    colour_and_half_size = vec4(0.0);
    gl_PointSize = 1.0;
    gl_Position = kCulled;
    return;
  }

  float half_size = sprite_half_size();
  colour_and_half_size = vec4(point_colour(), half_size);
  gl_PointSize = 2.0 * half_size;

  // A primitive vanishes when its centre leaves the viewport, so the viewport has been widened by this margin.
  float margin = ceil(globals.sprite_max);
  vec4 clip = globals.view_proj * vec4(position, 1.0);
  clip.xy *= globals.viewport / (globals.viewport + 2.0 * margin);
  gl_Position = clip;
}
