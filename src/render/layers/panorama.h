#pragma once

#include <glm/mat4x4.hpp>

#include "base/math.h"
#include "render/pipelines.h"

namespace qeb {

// How an equirectangular photograph is laid around the eye.
struct PanoramaPose {
  Mat4 rotation{1};  // From world directions to the photograph's frame.
  float opacity = 1;
  bool flip_vertical = false;
  float longitude_offset = 0;  // In radians.
  bool mirror = false;
};

// A panorama on the GPU.
class Panorama {
 public:
  Panorama() = default;

  // Without all its pixels a photograph is not shown.
  Panorama(gpu::Device& device, const BindGroupLayouts& layouts, Bytes rgba, gpu::Size size, const PanoramaPose& pose);

  float opacity() const { return pose_.opacity; }
  void set_opacity(gpu::Device& device, float opacity);

  // Null when there is nothing to show.
  const gpu::BindGroup& group() const { return group_; }

 private:
  PanoramaPose pose_;
  gpu::Buffer uniforms_;
  gpu::BindGroup group_;
};

}  // namespace qeb
