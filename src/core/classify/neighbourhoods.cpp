#include "core/classify/neighbourhoods.h"

#include "core/grid/union_find.h"

namespace qeb {

uint8_t Votes::winner(uint8_t favourite) const {
  const auto most = std::ranges::max_element(counts);
  return *most > counts[favourite] ? most - counts.begin() : favourite;
}

void smooth_classes(const VoxelGrid& grid, Classes& classes, FunctionRef<uint8_t(uint8_t, const Votes&)> decide) {
  constexpr int kPasses = 2;
  constexpr uint32_t kOwnVotes = 2;
  for (int pass = 0; pass < kPasses; ++pass) {
    classes = grid.map_points(uint8_t{0}, [&](GridPoint rep) {
      Votes votes;
      votes.add(classes[rep.index], kOwnVotes);
      grid.for_each_neighbour(rep, grid.cell(), [&](GridPoint other) { votes.add(classes[other.index]); });
      return decide(classes[rep.index], votes);
    });
  }
}

IndexLists linked_clusters(const VoxelGrid& grid, std::span<const uint8_t> groups) {
  UnionFind sets = union_find_new(groups.size());
  for (const GridPoint& rep : grid.points()) {
    const uint8_t group = groups[rep.index];
    if (group == kUnclustered) continue;
    grid.for_each_neighbour(rep, grid.cell(), [&](GridPoint other) {
      if (other.index > rep.index && groups[other.index] == group) sets.union_sets(rep.index, other.index);
    });
  }
  return number_sets(sets, [&](uint32_t rep) { return groups[rep] != kUnclustered; }).members();
}

}  // namespace qeb
