#version 450
// A radial vignette.
#include "screen.glsl"

layout(location = 0) out vec4 target;

const vec3 kCentre = vec3(0.072, 0.085, 0.105);
const vec3 kEdge = vec3(0.024, 0.028, 0.036);

void main() {
  float radius = clamp(length(uv - 0.5) * 1.15, 0.0, 1.0);
  target = vec4(mix(kCentre, kEdge, radius * radius), 1.0);
}
