#include "io/mesh/finish.h"

#include <algorithm>

#include "core/store/memory_guard.h"

namespace qeb {
namespace {

void drop_non_finite_triangles(MeshData& mesh) {
  size_t kept = 0;
  for (size_t triangle = 0; triangle < mesh.triangle_count(); ++triangle) {
    const auto corners = std::span(mesh.indices).subspan(3 * triangle, 3);
    if (!std::ranges::all_of(corners, [&](uint32_t corner) { return is_finite(mesh.positions[corner]); })) continue;
    for (const uint32_t corner : corners) mesh.indices[kept++] = corner;
  }
  mesh.indices.resize(kept);
}

void accumulate_normals(MeshData& mesh) {
  for (size_t triangle = 0; triangle < mesh.triangle_count(); ++triangle) {
    const auto corners = std::span(mesh.indices).subspan(3 * triangle, 3);
    const Vec3 a = mesh.positions[corners[0]];
    const Vec3 area_normal = glm::cross(mesh.positions[corners[1]] - a, mesh.positions[corners[2]] - a);
    for (const uint32_t corner : corners) mesh.normals[corner] += area_normal;
  }
  for (Vec3& normal : mesh.normals) normal = normalize_or(normal, Vec3(0, 0, 1));
}

}  // namespace

Status require_mesh_memory(uint64_t vertex_count, uint64_t triangle_count) {
  if (vertex_count > kMaxU32) return fail("a mesh cannot hold {} vertices", vertex_count);
  const uint64_t vertex_bytes = vertex_count * (2 * sizeof(Vec3) + sizeof(Rgba8));
  return require_memory("this mesh", saturating_add(vertex_bytes, saturating_mul(triangle_count, 3 * sizeof(uint32_t))),
                        1);
}

Result<MeshData> finish_mesh(MeshData mesh, bool has_file_normals, std::string_view if_empty, Progress& progress) {
  drop_non_finite_triangles(mesh);
  if (mesh.indices.empty()) return fail("{}", if_empty);
  if (!has_file_normals) accumulate_normals(mesh);
  mesh.set_bounds(bounds_of(mesh.positions));
  progress.finished = true;
  return mesh;
}

}  // namespace qeb
