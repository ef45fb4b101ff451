#include "core/data/mesh_geometry.h"

#include "base/parallel.h"

namespace qeb {

std::vector<float> triangle_areas(const MeshData& mesh) {
  return parallel_map(mesh.triangle_count(), [&](size_t triangle) {
    const float area = glm::length(area_vector(mesh, triangle));
    return std::isfinite(area) ? area : 0;
  });
}

std::vector<Vec3> vertex_normals(const MeshData& mesh, Vec3 fallback) {
  std::vector<Vec3> normals(mesh.positions.size());
  for (size_t triangle = 0; triangle < mesh.triangle_count(); ++triangle) {
    const Vec3 weighted = area_vector(mesh, triangle);
    for (size_t corner = 0; corner < 3; ++corner) normals[mesh.indices[3 * triangle + corner]] += weighted;
  }
  for (Vec3& normal : normals) normal = normalize_or(normal, fallback);
  return normals;
}

}  // namespace qeb
