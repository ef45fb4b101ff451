#version 450
// The next coarser level of the push-pull pyramid. With premultiplied colour a plain mean leaves holes out.
#include "screen.glsl"

layout(set = 0, binding = 0) uniform texture2D finer;
layout(location = 0) out vec4 target;

vec4 finer_texel(int x, int y) {
  return texelFetch(finer, min(2 * this_pixel() + ivec2(x, y), textureSize(finer, 0) - 1), 0);
}

void main() {
  target = 0.25 * (finer_texel(0, 0) + finer_texel(1, 0) + finer_texel(0, 1) + finer_texel(1, 1));
}
