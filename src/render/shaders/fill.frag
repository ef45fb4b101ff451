#version 450
// Screen-space surface reconstruction: each pixel takes the nearest surface around it, so that sparse points read as a
// closed surface and changes of detail do not show.
#include "view.glsl"
#include "occupancy.glsl"

layout(set = 1, binding = 0) uniform texture2D scene_colour;
layout(set = 1, binding = 1) uniform texture2D scene_depth;
layout(set = 2, binding = 0) uniform texture2D occupancy;

layout(location = 0) out vec4 filled_colour;
layout(location = 1) out float filled_depth;

const int kTightRadius = 2;
const int kWideRadius = 6;

float depth_at(ivec2 offset) {
  return texelFetch(scene_depth, clamp_to_target(this_pixel() + offset), 0).r;
}

// The wide window touches at most two blocks along each axis.
bool anything_near() {
  ivec2 low = clamp_to_target(this_pixel() - kWideRadius) / kOccupancyBlockPx;
  ivec2 high = clamp_to_target(this_pixel() + kWideRadius) / kOccupancyBlockPx;
  return texelFetch(occupancy, low, 0).r + texelFetch(occupancy, ivec2(high.x, low.y), 0).r +
         texelFetch(occupancy, high, 0).r + texelFetch(occupancy, ivec2(low.x, high.y), 0).r > 0.0;
}

struct Scan {
  float nearest;  // depth-buffer value; 1 without geometry
  bool enclosed;  // there is geometry on both sides, across or down
};

Scan scan(int radius) {
  float nearest = 1.0;
  ivec2 low = ivec2(0);
  ivec2 high = ivec2(0);
  for (int y = -radius; y <= radius; ++y) {
    for (int x = -radius; x <= radius; ++x) {
      float depth = depth_at(ivec2(x, y));
      nearest = min(nearest, depth);
      ivec2 side = depth < 1.0 ? ivec2(x, y) : ivec2(0);
      low = min(low, side);
      high = max(high, side);
    }
  }
  return Scan(nearest, (low.x < 0 && high.x > 0) || (low.y < 0 && high.y > 0));
}

// The Gaussian-weighted mean colour of the front surface alone.
vec3 front_colour(int radius, float front_depth) {
  float limit = front_depth + (front_depth * 0.04 + 0.01);
  float sigma = float(radius) * 0.6;
  vec4 sum = vec4(0.0);
  for (int y = -radius; y <= radius; ++y) {
    for (int x = -radius; x <= radius; ++x) {
      float depth = depth_at(ivec2(x, y));
      vec3 colour = texelFetch(scene_colour, clamp_to_target(this_pixel() + ivec2(x, y)), 0).rgb;
      float weight = exp(-float(x * x + y * y) / (2.0 * sigma * sigma));
      if (depth < 1.0 && linearize(depth) <= limit) sum += vec4(colour, 1.0) * weight;
    }
  }
  return sum.rgb / max(sum.a, 1e-4);
}

void main() {
  filled_colour = texelFetch(scene_colour, this_pixel(), 0);
  filled_depth = kNoSurface;
  if (!anything_near()) return;

  int radius = kTightRadius;
  Scan found = scan(radius);
  if (found.nearest >= 1.0) {
    radius = kWideRadius;
    found = scan(radius);
    if (!found.enclosed) return;
  }
  filled_depth = linearize(found.nearest);
  filled_colour = vec4(front_colour(radius, filled_depth), 1.0);
}
