#include "render/layers/voxel_layer.h"

#include "base/parallel.h"
#include "core/scene/voxel_set.h"

namespace qeb {
namespace {

// As shaders/voxel.vert declares it.
struct VoxelInstance {
  Vec3 centre;
  float half_size;
  Vec3 colour;
  float padding = 0;
};
static_assert(sizeof(VoxelInstance) == 32);

}  // namespace

VoxelLayer VoxelLayer::upload(gpu::Device& device, const BindGroupLayouts& layouts, const VoxelSet& voxels) {
  const auto instances = parallel_map(voxels.voxels.size(), [&](size_t i) {
    const PackedPoint& cell = voxels.voxels[i];
    return VoxelInstance{cell.pos, voxels.cell / 2, Vec3(rgb_of(cell.color)) / 255.0f};
  });
  const auto buffer = device.create_buffer("qeb.voxels", gpu::BufferUsage::Storage, bytes_of(instances));
  const auto group = device.create_bind_group("qeb.voxel.bg", layouts.voxels, {buffer});
  return {group, group ? static_cast<uint32_t>(instances.size()) : 0};
}

}  // namespace qeb
