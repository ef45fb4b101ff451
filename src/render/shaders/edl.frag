#version 450
// Eye-dome lighting for crisp points: darkens depth edges and fills nothing.
#include "view.glsl"

layout(set = 1, binding = 0) uniform texture2D scene_colour;
layout(set = 1, binding = 1) uniform texture2D scene_depth;
layout(location = 0) out vec4 target;

// Softer than on surfaces, so that single points stay legible.
const float kSoftening = 0.4;

void main() {
  target = vec4(texelFetch(scene_colour, this_pixel(), 0).rgb, 1.0);
  float depth = texelFetch(scene_depth, this_pixel(), 0).r;
  if (depth >= 1.0 || globals.edl <= 0.0) return;

  float log_depth = log2(linearize(depth));
  float response = 0.0;
  for (int tap = 0; tap < 4; ++tap) {
    float neighbour = texelFetch(scene_depth, clamp_to_target(this_pixel() + kEyeDomeTaps[tap]), 0).r;
    if (neighbour < 1.0) response += 0.25 * max(0.0, log_depth - log2(linearize(neighbour)));
  }
  target.rgb *= exp(-response * globals.edl * kSoftening);
}
