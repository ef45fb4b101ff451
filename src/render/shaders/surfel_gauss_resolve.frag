#version 450
// Normalised surface splatting, last pass: the weighted mean of each pixel's surfels.
#include "screen.glsl"

layout(set = 0, binding = 0) uniform texture2D accumulation;
layout(location = 0) out vec4 target;

void main() {
  vec4 sum = texelFetch(accumulation, this_pixel(), 0);
  if (sum.a < 0.001) discard;
  target = vec4(sum.rgb / sum.a, 1.0);
}
