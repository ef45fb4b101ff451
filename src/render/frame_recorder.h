#pragma once

#include <optional>
#include <vector>

#include "render/layers/mesh_layer.h"
#include "render/layers/splat_layer.h"
#include "render/layers/voxel_layer.h"
#include "render/points/point_batch.h"
#include "render/targets.h"

namespace qeb {

enum class PointStyle { Sprites, OpaqueSurfels, GaussianSurfels };

// What becomes of the drawn scene. Only points and splats are relit, and only over them lie panorama and grid.
enum class Finish { Copy, EyeDome, Surface };

// What one frame draws, live or headless.
struct FramePlan {
  gpu::BindGroup globals;

  std::vector<PointBatch> cloud;
  PointStyle cloud_style = PointStyle::Sprites;
  std::vector<PointBatch> layers;
  // Set when sprites can be point primitives: the pixels by which the viewport must then reach beyond the target.
  std::optional<float> point_primitive_margin;

  const MeshLayer* mesh = nullptr;
  const VoxelLayer* voxels = nullptr;
  const SplatLayer* splats = nullptr;

  Finish finish = Finish::Copy;
  bool infill = false;
  bool grid = false;
  gpu::BindGroup panorama;
};

// Records the passes that leave the picture in `targets.shaded`.
void record_frame(gpu::Encoder& encoder, const Pipelines& pipelines, const Targets& targets, const FramePlan& plan);

// Draws a screen program over the pass's viewport.
void draw_screen(gpu::RenderPass& pass, const gpu::Pipeline& pipeline, std::initializer_list<gpu::BindGroup> groups);

}  // namespace qeb
