#version 450
layout(location = 0) flat in vec3 colour;
layout(location = 1) in vec2 corner;
layout(location = 0) out vec4 target;

void main() {
  if (dot(corner, corner) > 1.0) discard;
  target = vec4(colour, 1.0);
}
