#version 450
// Level 0 of the push-pull pyramid (Gortler et al. 1996): colour premultiplied by coverage.
#include "screen.glsl"

layout(set = 0, binding = 0) uniform texture2D filled_colour;
layout(set = 0, binding = 1) uniform texture2D filled_depth;
layout(location = 0) out vec4 target;

void main() {
  float coverage = is_surface(texelFetch(filled_depth, this_pixel(), 0).r) ? 1.0 : 0.0;
  target = vec4(texelFetch(filled_colour, this_pixel(), 0).rgb, 1.0) * coverage;
}
