#version 450
// One triangle over the whole viewport, with uv (0, 0) at its top left corner.
layout(location = 0) out vec2 uv;

void main() {
  vec2 clip = vec2(gl_VertexIndex & 1, gl_VertexIndex >> 1) * 4.0 - 1.0;
  uv = vec2(0.5, -0.5) * clip + 0.5;
  gl_Position = vec4(clip, 0.0, 1.0);
}
