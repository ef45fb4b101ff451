#version 450
// The supersampling resolve, with sharpening. It is drawn into part of the window, so it goes by uv and never by the
// fragment's position.
#include "screen.glsl"

layout(set = 0, binding = 0) uniform texture2D shaded;
layout(set = 1, binding = 0) uniform Downsample {
  float scale;
  float sharpen;
};
layout(location = 0) out vec4 target;

// At whole scales a block's edges are whole texels but for rounding, which must not draw in a further row.
const float kSnapTexels = 1.0 / 32.0;

vec3 block_mean(vec2 centre, float block) {
  ivec2 first = ivec2(floor(centre - 0.5 * block + kSnapTexels));
  ivec2 end = max(first + 1, ivec2(ceil(centre + 0.5 * block - kSnapTexels)));
  ivec2 last_texel = textureSize(shaded, 0) - 1;
  vec3 sum = vec3(0.0);
  for (int y = first.y; y < end.y; ++y) {
    for (int x = first.x; x < end.x; ++x) sum += texelFetch(shaded, clamp(ivec2(x, y), ivec2(0), last_texel), 0).rgb;
  }
  return sum / float((end.x - first.x) * (end.y - first.y));
}

// An unsharp mask kept within the neighbourhood's range, so that it cannot ring.
vec3 sharpened(vec3 colour, vec2 centre, float block) {
  vec3 up = block_mean(centre - vec2(0.0, block), block);
  vec3 down = block_mean(centre + vec2(0.0, block), block);
  vec3 left = block_mean(centre - vec2(block, 0.0), block);
  vec3 right = block_mean(centre + vec2(block, 0.0), block);
  vec3 low = min(colour, min(min(up, down), min(left, right)));
  vec3 high = max(colour, max(max(up, down), max(left, right)));
  return clamp(colour + sharpen * (4.0 * colour - up - down - left - right), low, high);
}

void main() {
  vec2 centre = uv * vec2(textureSize(shaded, 0));
  float block = max(scale, 1.0);
  vec3 colour = block_mean(centre, block);
  target = vec4(sharpen > 0.0 ? sharpened(colour, centre, block) : colour, 1.0);
}
