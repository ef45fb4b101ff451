#version 450
// Marks the blocks of pixels that hold any geometry, so that the fill can pass over empty sky.
#include "screen.glsl"
#include "occupancy.glsl"

layout(set = 0, binding = 1) uniform texture2D scene_depth;
layout(location = 0) out float occupied;

void main() {
  ivec2 first = this_pixel() * kOccupancyBlockPx;
  ivec2 end = min(first + kOccupancyBlockPx, textureSize(scene_depth, 0));
  float nearest = 1.0;
  for (int y = first.y; y < end.y; ++y) {
    for (int x = first.x; x < end.x; ++x) nearest = min(nearest, texelFetch(scene_depth, ivec2(x, y), 0).r);
  }
  occupied = nearest < 1.0 ? 1.0 : 0.0;
}
