#include "render/layers/splat_layer.h"

#include <glm/gtc/quaternion.hpp>

#include <numeric>

#include "base/parallel.h"
#include "render/uniforms.h"

namespace qeb {

SplatRecord make_splat_record(const SplatSet& splats, size_t index) {
  const Vec4 unit = normalize_or(at(splats.rotations, index), Vec4(0, 0, 0, 1));
  Mat3 axes = glm::mat3_cast(Quat(unit.w, unit.x, unit.y, unit.z));
  for (int axis = 0; axis < 3; ++axis) axes[axis] *= at(splats.scales, index)[axis];
  const Mat3 covariance = axes * glm::transpose(axes);
  return {.position = at(splats.positions, index),
          .opacity = at(splats.opacities, index),
          .xx_xy_xz = {covariance[0], 0},
          .yy_yz_zz = {covariance[1].y, covariance[1].z, covariance[2].z, 0},
          .colour = {at(splats.colors, index), 0}};
}

std::optional<SplatLayer> SplatLayer::upload(gpu::Device& device, const BindGroupLayouts& layouts,
                                             const SplatSet& splats) {
  const size_t count = splats.positions.size();
  const auto records = device.create_buffer("qeb.splats", gpu::BufferUsage::Storage, count * sizeof(SplatRecord));
  if (!records) return std::nullopt;
  device.write_buffer(records, 0,
                      bytes_of(parallel_map(count, [&](size_t i) { return make_splat_record(splats, i); })));

  SplatOrder as_stored(count);
  std::iota(as_stored.begin(), as_stored.end(), 0u);
  const auto order = device.create_buffer("qeb.splat.index", gpu::BufferUsage::Storage, bytes_of(as_stored));
  const auto uniforms = device.create_buffer("qeb.splat.uniform", gpu::BufferUsage::Uniform, sizeof(SplatUniforms));
  const auto group = device.create_bind_group("qeb.splat.bg", layouts.splats, {uniforms, records, order});
  if (!group) return std::nullopt;
  return SplatLayer{static_cast<uint32_t>(count), uniforms, order, group,
                    SplatSorter::start(splats.positions, splats.bounds())};
}

}  // namespace qeb
