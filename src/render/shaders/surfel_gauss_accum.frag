#version 450
layout(location = 0) flat in vec3 colour;
layout(location = 1) in vec2 corner;
layout(location = 0) out vec4 weighted_colour;

void main() {
  float radius_squared = dot(corner, corner);
  if (radius_squared > 1.0) discard;
  weighted_colour = vec4(colour, 1.0) * exp(-4.0 * radius_squared);
}
