#include "io/mesh/soup.h"

#include <numeric>

#include "base/parallel.h"
#include "core/store/memory_guard.h"

namespace qeb {

void TriangleSoup::push_triangle(DVec3 a, DVec3 b, DVec3 c, Rgba8 colour) {
  constexpr double kMinDoubledArea = 1e-9;
  if (!(length_squared(glm::cross(b - a, c - a)) > kMinDoubledArea * kMinDoubledArea)) return;
  if (is_finite(Vec3(a)) && is_finite(Vec3(b)) && is_finite(Vec3(c)) && make_room())
    triangles_.push_back({{a, b, c}, colour});
}

bool TriangleSoup::make_room() {
  constexpr size_t kFirstCapacity = 1 << 16;
  constexpr size_t kMeshBytesPerTriangle = 3 * (2 * sizeof(Vec3) + sizeof(Rgba8) + sizeof(uint32_t));
  if (status_ && triangles_.size() == triangles_.capacity()) {
    const size_t capacity = std::max(triangles_.size() * 3 / 2, kFirstCapacity);
    status_ = 3 * capacity > kMaxU32
                  ? fail("this model has more triangles than a mesh can hold")
                  : require_memory("this model", capacity, sizeof(SoupTriangle) + kMeshBytesPerTriangle);
    if (status_) triangles_.reserve(capacity);
  }
  return status_.has_value();
}

std::vector<SoupTriangle> TriangleSoup::take_from(size_t first) {
  std::vector<SoupTriangle> taken(triangles_.begin() + first, triangles_.end());
  triangles_.resize(first);
  return taken;
}

MeshData triangles_to_mesh(const TriangleSoup& soup) {
  const auto triangles = soup.triangles();
  DBounds bounds;
  for (const SoupTriangle& triangle : triangles) {
    for (const DVec3& corner : triangle.corners) bounds.add(corner);
  }

  MeshData mesh;
  if (!bounds.empty()) mesh.origin = bounds.centre();
  mesh.positions.resize(3 * triangles.size());
  mesh.normals.resize(3 * triangles.size());
  mesh.colors.resize(3 * triangles.size());
  mesh.indices.resize(3 * triangles.size());
  std::iota(mesh.indices.begin(), mesh.indices.end(), 0u);
  parallel_for(triangles.size(), [&](size_t i) {
    const auto& [a, b, c] = triangles[i].corners;
    const Vec3 normal = normalize_or(glm::cross(b - a, c - a), DVec3{});
    for (size_t corner = 0; corner < 3; ++corner) {
      mesh.positions[3 * i + corner] = triangles[i].corners[corner] - mesh.origin;
      mesh.normals[3 * i + corner] = normal;
      mesh.colors[3 * i + corner] = triangles[i].colour;
    }
  });
  mesh.set_bounds(bounds_of(mesh.positions));
  return mesh;
}

}  // namespace qeb
