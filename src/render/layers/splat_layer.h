#pragma once

#include "core/data/splat_set.h"
#include "render/layers/splat_sort.h"
#include "render/pipelines.h"

namespace qeb {

// A splat as shaders/splat.vert reads it. The covariance's fourth members, and the colour's, are padding.
struct SplatRecord {
  Vec3 position;
  float opacity;
  Vec4 xx_xy_xz;
  Vec4 yy_yz_zz;
  Vec4 colour;
};
static_assert(sizeof(SplatRecord) == 64);

// A rotation of zero or non-finite length is the identity.
SplatRecord make_splat_record(const SplatSet& splats, size_t index);

// Gaussian splats on the GPU. They are drawn through a list of indices, so that sorting never moves the records.
struct SplatLayer {
  // Until the first sort the order is that of the set. None when the set is empty or too large for the device.
  static std::optional<SplatLayer> upload(gpu::Device& device, const BindGroupLayouts& layouts, const SplatSet& splats);

  uint32_t count;
  gpu::Buffer uniforms;
  gpu::Buffer order;
  gpu::BindGroup group;
  SplatSorter sorter;
};

}  // namespace qeb
