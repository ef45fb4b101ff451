#pragma once

// The renderer's settings for tuning and diagnosis. They come from environment variables; the interface offers none.

#include <cstdint>

namespace qeb {

// Fixed for the life of a renderer.
struct RenderSettings {
  static RenderSettings from_environment();

  float splat_max_px = 6;  // The largest half size of a point sprite, in output pixels.
  float splat_min_px = 1;  // The floor of its natural half size.
  float splat_fill = 1;    // A multiplier of its natural size.
  float split_px = 42;     // An octree node larger than this on screen is refined.
  uint32_t lod_budget = 8'000'000;
  bool lod_sticky = true;
  bool point_primitives = true;  // Off, sprites are quads even where the device could draw them as points.
};

// These are looked up at every use.
uint64_t gpu_point_budget();  // In bytes.
bool lod_frontier_only();
bool surfels_opaque();
bool pool_debug();

}  // namespace qeb
