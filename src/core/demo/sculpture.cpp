// A rainbow tube around a trefoil knot.

#include "base/colour.h"
#include "core/demo/recipes.h"

namespace qeb {
namespace {

constexpr uint32_t kRings = 900;
constexpr uint32_t kRingVertices = 48;
constexpr float kTubeRadius = 0.55f;

Vec3 knot_centre(float angle) {
  constexpr float kScale = 3.2f;
  return {kScale * (2 + std::cos(3 * angle)) * heading_at(2 * angle), -kScale * std::sin(3 * angle)};
}

void add_ring(MeshData& mesh, float turns) {
  const float angle = turns * kTau;
  const Vec3 centre = knot_centre(angle);
  // The knot never runs vertically, so this frame exists everywhere.
  const Vec3 tangent = glm::normalize(knot_centre(angle + 0.01f) - centre);
  const Vec3 normal = glm::normalize(glm::cross(tangent, Vec3(0, 0, 1)));
  const Vec3 binormal = glm::normalize(glm::cross(tangent, normal));
  const Rgba8 colour(hsv_to_rgb8(turns, 0.65f, 0.95f), 255);
  for (uint32_t k = 0; k < kRingVertices; ++k) {
    const Vec2 around = heading_at(static_cast<float>(k) / kRingVertices * kTau);
    const Vec3 outward = normal * around.x + binormal * around.y;
    mesh.positions.push_back(centre + kTubeRadius * outward);
    mesh.normals.push_back(outward);
    mesh.colors.push_back(colour);
  }
}

void join_to_next_ring(MeshData& mesh, uint32_t ring) {
  const uint32_t here = ring * kRingVertices;
  const uint32_t next = (ring + 1) % kRings * kRingVertices;
  for (uint32_t k = 0; k < kRingVertices; ++k) {
    const uint32_t beside = (k + 1) % kRingVertices;
    mesh.indices.insert(mesh.indices.end(),
                        {here + k, next + k, here + beside, here + beside, next + k, next + beside});
  }
}

}  // namespace

MeshData build_sculpture() {
  MeshData mesh;
  for (uint32_t ring = 0; ring < kRings; ++ring) {
    add_ring(mesh, static_cast<float>(ring) / kRings);
    join_to_next_ring(mesh, ring);
  }
  mesh.set_bounds(bounds_of(mesh.positions));
  return mesh;
}

}  // namespace qeb
