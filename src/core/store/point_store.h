#pragma once

#include <array>
#include <vector>

#include "core/store/column.h"

namespace qeb {

// A cube of the octree, laid out alike in memory and in the index cache. A leaf holds all its points; an inner node
// holds only its representatives, and the subtrees of its children follow them in the store, lowest octant first.
struct LodNode {
  static constexpr int32_t kNoChild = -1;

  Vec3 centre;
  float radius;  // Of the sphere around the cube.
  uint32_t first;
  uint32_t count;
  std::array<int32_t, 8> children;  // Bits 0, 1 and 2 of the octant are set where x, y and z reach the centre's.

  bool is_leaf() const {
    return std::ranges::all_of(children, [](int32_t child) { return child < 0; });
  }
  bool operator==(const LodNode&) const = default;
};
static_assert(sizeof(LodNode) == 56);

// A cube's bounding-sphere radius over half its edge.
inline constexpr float kCubeRadiusPerHalfEdge = 1.7320508f;

// Point and node indices are u32.
inline constexpr uint64_t kMaxStorePoints = kMaxU32;

// A cloud in level-of-detail order. That order is depth-first, so a prefix of it is not a uniform sample.
// A store is not changed while it is shared.
struct PointStore : Extent {
  PointColumn points;
  std::vector<LodNode> nodes;  // In pre-order, the root first.
  std::vector<AttributeColumn> attributes;
  uint64_t point_count = 0;
  bool has_colours = true;  // As `PointCloud::has_colours`.
};

}  // namespace qeb
