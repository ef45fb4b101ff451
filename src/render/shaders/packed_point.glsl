#include "geometry.glsl"
#include "globals.glsl"

layout(location = 0) in vec3 position;
layout(location = 1) in uint colour_and_size_level;

vec3 point_colour() {
  return unpackUnorm4x8(colour_and_size_level).rgb;
}

float point_world_radius() {
  return exp2(float(colour_and_size_level >> 24) / 10.0 - 12.0);
}

float point_distance() {
  return max(distance(position, globals.eye), 0.001);
}

// The vertex stages test this before any sizing, so that a thin section slab spares the work of every point it cuts.
bool point_is_cut_away() {
  return outside_slab(position, globals.clip_slab, globals.slab_half);
}

// In pixels. The user's multiplier acts on the size that closes the surface; no point shrinks away altogether.
float sprite_half_size() {
  float projected = point_world_radius() * globals.sprite_fill * globals.proj_factor / point_distance();
  float natural = max(projected, globals.sprite_floor);
  return clamp(natural * globals.point_size, globals.sprite_hard_floor, globals.sprite_max);
}
