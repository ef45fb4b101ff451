#version 450

layout(location = 0) in vec2 position;
layout(location = 1) in vec4 vertex_colour;
layout(location = 0) out vec4 colour;
layout(location = 1) out vec2 uv;

void main() {
  colour = vertex_colour;
  uv = vec2(0.5, -0.5) * position + 0.5;
  gl_Position = vec4(position, 0.0, 1.0);
}
