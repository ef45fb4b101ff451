#include "render/layers/panorama.h"

#include "render/layers/picture.h"

namespace qeb {
namespace {

// As shaders/pano.frag declares it.
struct PanoUniforms {
  explicit PanoUniforms(const PanoramaPose& pose)
      : rotation(pose.rotation), params(pose.opacity, pose.longitude_offset, pose.flip_vertical, pose.mirror) {}

  Mat4 rotation;
  Vec4 params;
};

}  // namespace

Panorama::Panorama(gpu::Device& device, const BindGroupLayouts& layouts, Bytes rgba, gpu::Size size,
                   const PanoramaPose& pose)
    : pose_(pose) {
  const auto texture = upload_picture(device, "qeb.pano.tex", size, rgba);
  if (!texture) return;
  uniforms_ = device.create_buffer("qeb.pano.uniform", gpu::BufferUsage::Uniform, bytes_of_value(PanoUniforms(pose)));
  const auto sampler = device.create_sampler({"qeb.pano.sampler", gpu::Filter::Linear, gpu::AddressMode::Repeat});
  group_ = device.create_bind_group("qeb.pano.bg", layouts.panorama, {texture, sampler, uniforms_});
}

void Panorama::set_opacity(gpu::Device& device, float opacity) {
  pose_.opacity = opacity;
  device.write_buffer(uniforms_, 0, bytes_of_value(PanoUniforms(pose_)));
}

}  // namespace qeb
