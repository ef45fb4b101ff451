#version 450
#include "globals.glsl"

layout(location = 0) in vec3 vertex_position;
layout(location = 1) in vec3 vertex_normal;
layout(location = 2) in uint vertex_colour;
layout(location = 3) in vec2 vertex_uv;

layout(location = 0) out vec3 position;
layout(location = 1) out vec3 normal;
layout(location = 2) out vec3 colour;
layout(location = 3) out vec2 uv;

void main() {
  position = vertex_position;
  normal = vertex_normal;
  colour = unpackUnorm4x8(vertex_colour).rgb;
  uv = vertex_uv;
  gl_Position = globals.view_proj * vec4(position, 1.0);
}
