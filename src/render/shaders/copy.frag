#version 450
// The scene as drawn, with no reconstruction or relighting.
#include "screen.glsl"

layout(set = 0, binding = 0) uniform texture2D scene_colour;
layout(location = 0) out vec4 target;

void main() {
  target = vec4(texelFetch(scene_colour, this_pixel(), 0).rgb, 1.0);
}
