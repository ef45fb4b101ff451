#pragma once

#include <optional>
#include <vector>

#include "core/store/point.h"

namespace qeb {

struct MeshTexture {
  std::vector<uint8_t> rgba;  // Top row first.
  uint32_t width = 0;
  uint32_t height = 0;
};

// A triangle mesh with one normal and one colour per vertex.
struct MeshData : Extent {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Rgba8> colors;
  std::vector<uint32_t> indices;  // Three per triangle, each below the vertex count.
  std::vector<Vec2> uvs;          // One per vertex, or none.
  std::optional<MeshTexture> texture;
  bool has_colours = true;  // False where the file gives none, and the vertices carry a grey of its reader's choosing.

  size_t triangle_count() const { return indices.size() / 3; }
};

}  // namespace qeb
