#pragma once

#include <optional>
#include <vector>

#include "render/frame_recorder.h"
#include "render/points/point_pool.h"
#include "render/points/resident_points.h"
#include "render/renderer.h"
#include "render/uniforms.h"

namespace qeb {

// A cloud's octree, and what its last selection refined.
struct LodTree {
  std::vector<LodNode> nodes;
  std::vector<uint32_t> refined;
};

struct PointLayer {
  LodTree tree;
  ResidentPoints points;
  uint64_t point_count = 0;
  bool visible = true;
};

// The content that a new dataset replaces whole.
struct RenderScene {
  LodTree tree;
  ResidentPoints points;
  std::optional<PointPool> pool;  // In place of `points`, for a streamed cloud.
  std::vector<PointLayer> layers;
  std::optional<SplatLayer> splats;
  MeshLayer mesh;
  VoxelLayer voxels;
  bool voxels_shown = false;

  FrameStats stats;
  bool settled = true;  // The last picture waited for no node and no splat order.
};

struct RendererState {
  RendererState(gpu::Device& gpu_device, gpu::Format format, const RenderSettings& render_settings)
      : device(gpu_device), target_format(format), settings(render_settings) {}

  gpu::Device& device;
  const gpu::Format target_format;
  const RenderSettings settings;

  const BindGroupLayouts layouts{device};
  const Pipelines pipelines{device, layouts, target_format};
  const UniformBlock globals{device, layouts, "qeb.globals", sizeof(Globals)};
  const UniformBlock downsample{device, layouts, "qeb.ds.u", sizeof(DownsampleUniforms)};
  Targets targets;

  RenderScene scene;
  Panorama panorama;
  uint64_t point_budget = settings.lod_budget;

  // The view whose picture of the present content the targets hold, with its frame time zeroed.
  std::optional<FrameParams> reusable_view;
};

}  // namespace qeb
