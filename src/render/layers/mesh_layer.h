#pragma once

#include "core/data/mesh_data.h"
#include "render/pipelines.h"

namespace qeb {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Rgba8 colour;
  Vec2 uv;
};
static_assert(sizeof(MeshVertex) == 36);

// A triangle mesh on the GPU.
struct MeshLayer {
  // Drops triangles that name no vertex. Missing normals are zero, missing colours white; a texture without a
  // coordinate for each vertex, or without all its pixels, is left out.
  static MeshLayer upload(gpu::Device& device, const BindGroupLayouts& layouts, const MeshData& mesh);

  uint32_t triangle_count() const { return vertices ? indices.size() / (3 * sizeof(uint32_t)) : 0; }

  gpu::Buffer vertices;
  gpu::Buffer indices;
  gpu::BindGroup texture;
};

}  // namespace qeb
