#include "core/meshing/segment_mesh.h"

#include "base/parallel.h"
#include "core/grid/index_lists.h"
#include "core/grid/principal_axes.h"
#include "core/segment/convex_hull.h"

namespace qeb {
namespace {

constexpr size_t kMinSegmentPoints = 16;

// The variance across a planar segment, at most, as a share of that along its shorter side.
constexpr float kMaxThickness = 0.3f;

struct Polygon {
  std::vector<Vec3> corners;  // Counter-clockwise about the normal; none if the segment is not planar.
  Vec3 normal{};
};

Polygon outline_of(std::span<const Vec3> positions, std::span<const uint32_t> members) {
  if (members.size() < kMinSegmentPoints) return {};
  Moments moments;
  for (const uint32_t i : members) moments.add(positions[i]);
  const PrincipalAxes axes = principal_axes(moments.covariance());
  const Vec3 centre(moments.mean());
  if (!is_finite(centre) || axes.values[0] > kMaxThickness * std::max(axes.values[1], 1e-12f)) return {};

  const Vec3 along = axes.vectors[2];
  const Vec3 across = axes.vectors[1];
  std::vector<Vec2> flat;
  flat.reserve(members.size());
  for (const uint32_t i : members) {
    flat.emplace_back(glm::dot(positions[i] - centre, along), glm::dot(positions[i] - centre, across));
  }
  Polygon polygon{.normal = glm::cross(along, across)};
  for (const Vec2 corner : convex_hull_2d(flat))
    polygon.corners.push_back(centre + corner.x * along + corner.y * across);
  return polygon.corners.size() < 3 ? Polygon{} : polygon;
}

}  // namespace

MeshData mesh_planar_segments(std::span<const Vec3> positions, std::span<const uint32_t> labels,
                              std::span<const Rgb8> colours) {
  const IndexLists segments = group_indices(labels, colours.size());
  const auto polygons =
      parallel_map(segments.size(), [&](size_t id) { return outline_of(positions, segments[id]); }, 1);

  MeshData mesh;
  for (size_t id = 0; id < polygons.size(); ++id) {
    const auto& [corners, normal] = polygons[id];
    const auto first = static_cast<uint32_t>(mesh.positions.size());
    mesh.positions.insert(mesh.positions.end(), corners.begin(), corners.end());
    mesh.normals.resize(mesh.positions.size(), normal);
    mesh.colors.resize(mesh.positions.size(), Rgba8(colours[id], 255));
    for (uint32_t next = first + 2; next < mesh.positions.size(); ++next) {
      mesh.indices.insert(mesh.indices.end(), {first, next - 1, next});
    }
  }
  mesh.set_bounds(bounds_of(mesh.positions));
  return mesh;
}

}  // namespace qeb
