#include "core/grid/plan_rect.h"

namespace qeb {

CellPartition blocks_beside(const PlanRect& rect, size_t occupied, FunctionRef<IVec2(size_t)> place_of_occupied) {
  const auto neighbour = [&](size_t i) {
    const IVec2 place = place_of_occupied(i / 9) + IVec2(i % 3, i / 3 % 3) - 1;
    return rect.contains(place) ? std::optional(CellKey(rect.first + place, 0)) : std::nullopt;
  };
  return partition_by_key(9 * occupied, neighbour);
}

CellIndex cells_beside(const PlanRect& rect, size_t occupied, FunctionRef<IVec2(size_t)> place_of_occupied) {
  return blocks_beside(rect, occupied, place_of_occupied).cells;
}

}  // namespace qeb
