#pragma once

#include "gpu/handles.h"
#include "render/camera/orbit_camera.h"

namespace qeb {

enum class MeshMode { Shaded, Albedo, Normals, Flat };

// The least supersampling that a frame is drawn at, however slow the frames.
inline constexpr float kMinRenderScale = 0.55f;

// Everything about one view of the scene. World space is Z up; data space is the frame that the content is stored in.
struct FrameParams {
  // The view of a camera, with every other member at its default.
  static FrameParams of(const OrbitCamera& camera, gpu::Size size_px);

  gpu::Size size_px{1, 1};

  // The camera, in world space.
  Mat4 world_view_proj{1};
  Mat4 world_view{1};
  Mat4 proj{1};
  Vec3 eye{};
  Vec3 view_dir{};
  float proj_factor = 1;  // Pixels per unit at unit distance.
  float znear = 0.1f;
  float zfar = 1000;

  Mat4 data_to_world{1};  // The rotation of the up-axis choice.

  float frame_ms = 0;      // The smoothed frame time, which paces streaming; 0 when unknown.
  float render_scale = 1;  // The supersampling asked for; live frames only, like `sharpen`.
  // Target pixels to one pixel of the view that the picture stands for. Sprite limits are set in view pixels, so that
  // a picture larger than the view looks like the view rather than breaking up into separate dots.
  float sprite_scale = 1;
  float sharpen = 0;
  float point_size = 1;  // A multiplier of the natural size.
  MeshMode mesh_mode = MeshMode::Shaded;

  bool show_grid = false;
  float grid_z = 0;
  float grid_spacing = 1;

  // The section slab keeps the world points p with |slab_normal · p - slab_offset| <= slab_half.
  bool slab_on = false;
  Vec3 slab_normal{0, 0, 1};
  float slab_offset = 0;
  float slab_half = 0;

  bool cloud_visible = true;  // Also governs splats and comparison layers.
  bool mesh_visible = true;
  bool edl_on = false;
  bool surface_recon = false;
  bool surfels_on = false;  // Takes effect when the cloud has normals.
  bool fx_shading = false;  // Ambient occlusion and rim light on the reconstructed surface.
  bool fx_infill = false;   // Fills the reconstructed surface's holes.
  bool panorama_on = true;  // The photograph of a panorama station, once one is set.

  bool operator==(const FrameParams&) const = default;
};

}  // namespace qeb
