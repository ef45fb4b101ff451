#include "core/scene/voxel_set.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

namespace qeb {
namespace {

using CellKey = std::array<int64_t, 3>;

struct CubeFace {
  IVec3 normal;
  std::array<IVec3, 4> corners;  // Counter-clockwise from outside.
};

const CubeFace kCubeFaces[] = {
    {{1, 0, 0}, {{{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}}}},
    {{-1, 0, 0}, {{{-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}}}},
    {{0, 1, 0}, {{{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}}},
    {{0, -1, 0}, {{{1, -1, -1}, {1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}}}},
    {{0, 0, 1}, {{{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}}},
    {{0, 0, -1}, {{{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}}}},
};

CellKey cell_of(const VoxelSet& set, Vec3 position) {
  const Vec3 scaled = (position - set.bounds_min) * (1 / set.cell);
  return {floor_cast<int32_t>(scaled.x), floor_cast<int32_t>(scaled.y), floor_cast<int32_t>(scaled.z)};
}

void add_face(MeshData& mesh, const PackedPoint& voxel, const CubeFace& face, float cell) {
  const auto first = static_cast<uint32_t>(mesh.positions.size());
  for (const IVec3 corner : face.corners) {
    mesh.positions.push_back(voxel.pos + Vec3(corner) * (cell * 0.5f));
    mesh.normals.emplace_back(face.normal);
    mesh.colors.emplace_back(rgb_of(voxel.color), alpha_of(voxel.color));
  }
  for (const uint32_t corner : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(first + corner);
}

}  // namespace

VoxelSet voxelize_points(Points points, DVec3 origin, uint32_t resolution,
                         const std::function<std::optional<Rgb8>(uint32_t)>& colour_of) {
  constexpr uint32_t kMinResolution = 4;
  constexpr float kMinExtent = 1e-4f;

  VoxelSet set;
  set.origin = origin;
  set.set_bounds(bounds_of(points));
  set.cell = std::max(max_component(set.bounds().size()), kMinExtent) /
             static_cast<float>(std::max(resolution, kMinResolution));

  struct ColourSum {
    CellKey cell;
    glm::u64vec3 rgb;
    uint64_t count;
  };
  std::vector<ColourSum> sums;
  absl::flat_hash_map<CellKey, size_t> sum_of_cell;
  for (uint32_t i = 0; i < points.size(); ++i) {
    const PackedPoint& point = points[i];
    const std::optional<Rgb8> colour = colour_of ? colour_of(i) : rgb_of(point.color);
    if (!colour || !is_finite(point.pos)) continue;
    const auto [entry, is_new] = sum_of_cell.try_emplace(cell_of(set, point.pos), sums.size());
    if (is_new) sums.push_back({entry->first, glm::u64vec3(0), 0});
    sums[entry->second].rgb += glm::u64vec3(*colour);
    ++sums[entry->second].count;
  }

  set.voxels.reserve(sums.size());
  for (const auto& [cell, rgb, count] : sums) {
    const Vec3 centre = (Vec3(cell[0], cell[1], cell[2]) + 0.5f) * set.cell + set.bounds_min;
    set.voxels.push_back({centre, pack_color(Rgb8(rgb / count))});
  }
  return set;
}

MeshData voxels_to_mesh(const VoxelSet& set) {
  absl::flat_hash_set<CellKey> occupied(set.voxels.size());
  for (const PackedPoint& voxel : set.voxels) occupied.insert(cell_of(set, voxel.pos));

  MeshData mesh;
  mesh.origin = set.origin;
  for (const PackedPoint& voxel : set.voxels) {
    const auto [x, y, z] = cell_of(set, voxel.pos);
    for (const CubeFace& face : kCubeFaces) {
      const CellKey neighbour = {x + face.normal.x, y + face.normal.y, z + face.normal.z};
      if (!occupied.contains(neighbour)) add_face(mesh, voxel, face, set.cell);
    }
  }
  mesh.set_bounds(bounds_of(mesh.positions));
  return mesh;
}

}  // namespace qeb
