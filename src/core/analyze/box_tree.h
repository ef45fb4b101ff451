#pragma once

// A bounding-volume hierarchy over items sorted along a Morton curve (Lauterbach et al., "Fast BVH Construction on
// GPUs", 2009). Its boxes let a search skip empty space, so a query far from every item costs little more than a near
// one.

#include <vector>

#include "base/function_ref.h"
#include "core/analyze/position_view.h"
#include "os/large_vector.h"

namespace qeb {

struct KeyedIndex {
  uint32_t key;
  uint32_t index;
};

// Cubic cells over a box, 1024 along its longest side. Positions outside fall into its border cells.
class MortonGrid {
 public:
  MortonGrid() = default;
  explicit MortonGrid(const Bounds& bounds);

  IVec3 cell_of(Vec3 position) const;

  // The Morton key of each position's cell with its index, sorted by key and then index. Positions that are not
  // finite come last, with kNoKey.
  LargeVector<KeyedIndex> sorted_keys(PositionView positions) const;

  static constexpr uint32_t kNoKey = 1 << 30;

 private:
  Vec3 origin_{};
  float cells_per_unit_ = 0;
};

// The bounds of the finite positions.
Bounds finite_bounds(PositionView positions);

class BoxTree {
 public:
  BoxTree() = default;

  // Item i lies at `centres[i]` and within `box_of(i)`. Items whose centre is not finite are left out.
  BoxTree(PositionView centres, size_t bucket_size, FunctionRef<Bounds(uint32_t)> box_of);

  const MortonGrid& grid() const { return grid_; }
  Bounds bounds() const { return nodes_.empty() ? Bounds{} : nodes_.front().box; }

  // The item in each slot. A bucket is a run of slots.
  std::span<const uint32_t> items() const { return items_; }

  // Calls `visit(slot)` for the slots of every bucket whose box is within `reach_squared` of `query`, nearer branches
  // first. The visitor may lower `reach_squared` as it goes.
  template <class Visit>
  void search(Vec3 query, const float& reach_squared, Visit&& visit) const {
    if (!nodes_.empty()) descend(nodes_.data(), query, reach_squared, visit);
  }

 private:
  class Builder;

  // In pre-order: the first child of a branch follows it.
  struct Node {
    Bounds box;
    uint32_t link;   // A bucket's first slot; for a branch, how many nodes on its second child lies.
    uint32_t count;  // 0 for a branch.

    float distance_squared(Vec3 query) const { return length_squared(glm::clamp(query, box.min, box.max) - query); }
  };

  template <class Visit>
  static void descend(const Node* node, Vec3 query, const float& reach_squared, Visit& visit) {
    while (node->count == 0) {
      const Node* near = node + 1;
      const Node* far = node + node->link;
      float to_near = near->distance_squared(query);
      float to_far = far->distance_squared(query);
      if (to_far < to_near) {
        std::swap(near, far);
        std::swap(to_near, to_far);
      }
      if (!(to_near < reach_squared)) return;
      if (to_far < reach_squared) {
        descend(near, query, reach_squared, visit);
        if (!(to_far < reach_squared)) return;
        near = far;
      }
      node = near;
    }
    for (uint32_t slot = node->link; slot < node->link + node->count; ++slot) visit(slot);
  }

  MortonGrid grid_;
  std::vector<Node> nodes_;
  LargeVector<uint32_t> items_;
};

}  // namespace qeb
