#pragma once

#include "gpu/device.h"

namespace qeb {

// The formats of the targets that are not in the window's format.
inline constexpr gpu::Format kOccupancyFormat = gpu::Format::R8Unorm;
inline constexpr gpu::Format kLinearDepthFormat = gpu::Format::R32Float;
inline constexpr gpu::Format kWeightedColourFormat = gpu::Format::Rgba16Float;

struct BindGroupLayouts {
  explicit BindGroupLayouts(gpu::Device& device);

  gpu::BindGroupLayout uniforms;
  gpu::BindGroupLayout image;
  gpu::BindGroupLayout colour_and_depth;
  gpu::BindGroupLayout shade;
  gpu::BindGroupLayout mesh_texture;
  gpu::BindGroupLayout voxels;
  gpu::BindGroupLayout splats;
  gpu::BindGroupLayout panorama;
};

// Every program of the 3D view, compiled once.
struct Pipelines {
  Pipelines(gpu::Device& device, const BindGroupLayouts& layouts, gpu::Format target_format);

  gpu::Pipeline background;
  gpu::Pipeline point_quads;
  gpu::Pipeline point_primitives;
  gpu::Pipeline surfel;
  gpu::Pipeline surfel_gauss_depth;
  gpu::Pipeline surfel_gauss_accum;
  gpu::Pipeline surfel_gauss_resolve;
  gpu::Pipeline voxel;
  gpu::Pipeline mesh;
  gpu::Pipeline splat;

  gpu::Pipeline occupancy;
  gpu::Pipeline fill;
  gpu::Pipeline push_pull_init;
  gpu::Pipeline push_pull_down;
  gpu::Pipeline edl;
  gpu::Pipeline shade;
  gpu::Pipeline copy;
  gpu::Pipeline grid;
  gpu::Pipeline panorama;
  gpu::Pipeline downsample;
};

// A uniform buffer that is a bind group by itself.
struct UniformBlock {
  UniformBlock(gpu::Device& device, const BindGroupLayouts& layouts, std::string_view label, uint64_t size);

  gpu::Buffer buffer;
  gpu::BindGroup group;
};

}  // namespace qeb
