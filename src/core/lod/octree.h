#pragma once

// The rules that the in-memory and the out-of-core octree builds share.

#include <algorithm>

#include "core/store/point_store.h"

namespace qeb {

// The representatives that an inner node keeps, and the most that a leaf holds unless it cannot be split.
inline constexpr uint64_t kNodeCapacity = 60'000;

struct OctreeCube {
  static constexpr float kMinHalfEdge = 1e-4f;
  static constexpr uint32_t kMaxDepth = 20;

  Vec3 centre;
  float half;
  uint32_t depth = 0;

  static OctreeCube around(const Bounds& bounds) {
    return {bounds.centre(), std::fmax(0.5f * max_component(bounds.size()), kMinHalfEdge)};
  }

  bool can_split() const { return half > kMinHalfEdge && depth < kMaxDepth; }

  OctreeCube child(int octant) const {
    const float quarter = half * 0.5f;
    const auto side = [&](int bit) { return octant & bit ? quarter : -quarter; };
    return {centre + Vec3(side(1), side(2), side(4)), quarter, depth + 1};
  }

  // The node of this cube, without children.
  LodNode node(uint64_t first, uint64_t count) const {
    LodNode node{centre, kCubeRadiusPerHalfEdge * half, static_cast<uint32_t>(first), static_cast<uint32_t>(count)};
    node.children.fill(LodNode::kNoChild);
    return node;
  }

  // The cap on point radii in a cloud whose root cube this is: 5 % of its edge.
  float point_size_cap() const { return std::max(0.05f * (2 * half), 1e-4f); }
};

inline uint8_t octant_of(Vec3 position, Vec3 centre) {
  return (position.x >= centre.x) | (position.y >= centre.y) << 1 | (position.z >= centre.z) << 2;
}

}  // namespace qeb
