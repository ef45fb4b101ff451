#pragma once

#include "core/data/mesh_data.h"

namespace qeb {

// Along the triangle's normal, and as long as its area.
inline Vec3 area_vector(const MeshData& mesh, size_t triangle) {
  const auto corner = [&](size_t k) { return mesh.positions[mesh.indices[3 * triangle + k]]; };
  return glm::cross(corner(1) - corner(0), corner(2) - corner(0)) / 2.0f;
}

// 0 for a triangle whose area is not finite.
std::vector<float> triangle_areas(const MeshData& mesh);

// Area-weighted unit normals; `fallback` for a vertex whose triangles give none.
std::vector<Vec3> vertex_normals(const MeshData& mesh, Vec3 fallback = {0, 0, 1});

}  // namespace qeb
