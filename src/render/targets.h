#pragma once

#include <vector>

#include "render/pipelines.h"

namespace qeb {

struct PyramidLevel {
  gpu::Texture texture;
  gpu::BindGroup group;
};

// The off-screen images of the 3D view for one size, and the bind groups through which later passes read them.
struct Targets {
  // Stops at the first object that cannot be made, leaving the set incomplete.
  static Targets make(gpu::Device& device, const BindGroupLayouts& layouts, gpu::Format format, gpu::Size size);

  gpu::Size size;
  bool complete = false;

  gpu::Texture scene_colour;
  gpu::Texture scene_depth;
  gpu::BindGroup scene_group;

  gpu::Texture surfel_sums;  // Weighted colour, and weight, of the Gaussian surfels.
  gpu::BindGroup surfel_sums_group;

  gpu::Texture occupancy;  // One texel per block of pixels: whether it holds any geometry.
  gpu::BindGroup occupancy_group;

  gpu::Texture filled_colour;  // The reconstructed surface.
  gpu::Texture filled_depth;
  gpu::BindGroup filled_group;

  std::vector<PyramidLevel> pyramid;  // For the push-pull infill, finest first.
  gpu::BindGroup shade_group;

  gpu::Texture shaded;  // The finished picture.
  gpu::BindGroup shaded_group;
};

}  // namespace qeb
