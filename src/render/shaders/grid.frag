#version 450
// An endless ground grid, hidden by the reconstructed surface and fading with distance.
#include "view.glsl"

layout(set = 1, binding = 1) uniform texture2D filled_depth;
layout(location = 0) out vec4 target;

const vec3 kFineColour = vec3(0.42, 0.47, 0.55);
const vec3 kMajorColour = vec3(0.29, 0.62, 1.0);

float line_coverage(vec2 ground, float spacing) {
  vec2 cell = ground / spacing;
  vec2 pixels_to_line = abs(fract(cell - 0.5) - 0.5) / max(fwidth(cell), 1e-6);
  return 1.0 - min(min(pixels_to_line.x, pixels_to_line.y), 1.0);
}

bool hidden_by_surface(float ground_distance) {
  float depth = texelFetch(filled_depth, this_pixel(), 0).r;
  return is_surface(depth) &&
         length(view_position(this_pixel(), depth)) < ground_distance - globals.grid_spacing * 0.5;
}

void main() {
  vec3 ray = normalize(unproject(1.0) - unproject(0.0));
  bool parallel = abs(ray.z) < 1e-6;
  float reach = (globals.grid_z - globals.world_eye.z) / (parallel ? 1.0 : ray.z);
  vec2 ground = globals.world_eye.xy + ray.xy * reach;

  // Derivatives are undefined once a neighbouring pixel is discarded.
  float fine = line_coverage(ground, globals.grid_spacing);
  float major = line_coverage(ground, 10.0 * globals.grid_spacing);
  float alpha = max(fine * 0.5, major * 0.9) * clamp(1.0 - reach / globals.grid_fade, 0.0, 1.0);

  if (globals.grid_shown < 0.5 || parallel || reach <= 0.0 || !(alpha >= 0.003) || hidden_by_surface(reach)) discard;
  target = vec4(mix(kFineColour, kMajorColour, major * 0.4), alpha);
}
