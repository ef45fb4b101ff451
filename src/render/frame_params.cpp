#include "render/frame_params.h"

#include <algorithm>

namespace qeb {

FrameParams FrameParams::of(const OrbitCamera& camera, gpu::Size size_px) {
  const gpu::Size size{std::max(size_px.width, 1u), std::max(size_px.height, 1u)};
  const auto height = static_cast<float>(size.height);
  const Mat4 view = camera.view_matrix();
  const Mat4 proj = camera.projection_matrix(static_cast<float>(size.width) / height);
  const auto [near, far] = camera.clip_planes();
  return {.size_px = size,
          .world_view_proj = proj * view,
          .world_view = view,
          .proj = proj,
          .eye = camera.eye(),
          .view_dir = camera.forward(),
          .proj_factor = camera.proj_factor(height),
          .znear = near,
          .zfar = far};
}

}  // namespace qeb
