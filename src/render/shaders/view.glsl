// For screen passes that know the view.
#include "screen.glsl"
#include "globals.glsl"

// Eye-dome lighting (Boucheny 2009) compares a pixel's depth with these neighbours'.
const ivec2 kEyeDomeTaps[4] = ivec2[](ivec2(2, 0), ivec2(-2, 0), ivec2(0, 2), ivec2(0, -2));

ivec2 clamp_to_target(ivec2 pixel) {
  return clamp(pixel, ivec2(0), ivec2(globals.viewport) - 1);
}

// Of a depth-buffer value below 1.
float linearize(float depth) {
  return globals.znear * globals.zfar / (globals.zfar - depth * (globals.zfar - globals.znear));
}

float focal_px() {
  return max(globals.proj_factor, 1.0);
}

vec3 view_position(ivec2 pixel, float linear_depth) {
  vec2 from_centre = (vec2(pixel) - globals.viewport * 0.5) * linear_depth / focal_px();
  return vec3(from_centre.x, -from_centre.y, -linear_depth);
}

// The world-space point under this pixel at a clip depth.
vec3 unproject(float depth) {
  vec4 world = globals.inv_view_proj * vec4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, depth, 1.0);
  return world.xyz / world.w;
}
