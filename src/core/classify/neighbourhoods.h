#pragma once

// What the models share for tidying the classes of their representatives in space.

#include "core/classify/class_model.h"
#include "core/grid/index_lists.h"
#include "core/grid/rep_grid.h"
#include "core/grid/voxel_grid.h"

namespace qeb {

// The grid in which representatives vote and link up. Its cell is the radius of both.
inline VoxelGrid vote_grid(const RepGrid& grid) { return voxel_point_lists(grid.reps, std::max(3 * grid.cell, 0.4f)); }

struct Votes {
  std::array<uint32_t, 16> counts{};  // By class id.
  uint32_t total = 0;

  void add(uint8_t id, uint32_t weight = 1) {
    at(counts, id) += weight;
    total += weight;
  }
  bool reaches(uint32_t count, float share) const { return static_cast<float>(count) >= share * total; }

  // The class with the most votes. A tie goes to `favourite` if that is in it, else to the lowest id.
  uint8_t winner(uint8_t favourite = 0) const;
};

// Twice replaces every class by `decide`. A representative has two votes and each of its neighbours one.
void smooth_classes(const VoxelGrid& grid, Classes& classes, FunctionRef<uint8_t(uint8_t own, const Votes&)> decide);

// The group of a representative that is in no cluster.
inline constexpr uint8_t kUnclustered = 255;

// The clusters in which representatives of one group are linked by steps of at most the grid's cell, in the order of
// their first members.
IndexLists linked_clusters(const VoxelGrid& grid, std::span<const uint8_t> groups);

// The clusters of the representatives that pass a test.
template <class Test>
IndexLists linked_clusters_of(const VoxelGrid& grid, Test&& test) {
  return linked_clusters(
      grid, parallel_map(grid.point_count(), [&](size_t i) -> uint8_t { return test(i) ? 0 : kUnclustered; }));
}

inline void assign_class(std::span<const uint32_t> reps, uint8_t id, Classes& classes) {
  for (const uint32_t rep : reps) classes[rep] = id;
}

}  // namespace qeb
