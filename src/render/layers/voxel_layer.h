#pragma once

#include "render/pipelines.h"

namespace qeb {

struct VoxelSet;

// The cubes of the voxel view on the GPU.
struct VoxelLayer {
  // Holds no cubes when there are too many for the device.
  static VoxelLayer upload(gpu::Device& device, const BindGroupLayouts& layouts, const VoxelSet& voxels);

  gpu::BindGroup group;
  uint32_t count = 0;
};

}  // namespace qeb
