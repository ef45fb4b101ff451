#include "app/review/picks.h"

namespace qeb {

void toggle_pick(ReviewGrid& grid, uint32_t id) {
  grid.picked.set(id, !grid.picked.contains(id));
  grid.anchor = id;
}

void pick_range_to(ReviewGrid& grid, uint32_t id, std::span<const uint32_t> shown) {
  const auto [first, last] =
      std::minmax({std::ranges::find(shown, grid.anchor.value_or(kNoIndex)), std::ranges::find(shown, id)});
  if (last == shown.end()) return toggle_pick(grid, id);
  pick_components(grid, {first, last + 1});
}

void pick_components(ReviewGrid& grid, std::span<const uint32_t> ids) {
  for (const uint32_t id : ids) grid.picked.set(id, true);
}

size_t pick_exactly(ReviewGrid& grid, std::span<const uint32_t> ids) {
  clear_picks(grid);
  pick_components(grid, ids);
  if (!ids.empty()) grid.anchor = ids.back();
  return grid.picked.size();
}

size_t clear_picks(ReviewGrid& grid) {
  grid.anchor.reset();
  grid.focused.reset();
  return std::exchange(grid.picked, Picks(grid.size())).size();
}

size_t drop_hidden_picks(ReviewGrid& grid, std::span<const uint32_t> shown) {
  Picks kept(grid.size());
  for (const uint32_t id : shown) kept.set(id, grid.picked.contains(id));
  if (grid.anchor && std::ranges::find(shown, *grid.anchor) == shown.end()) grid.anchor.reset();
  const size_t dropped = grid.picked.size() - kept.size();
  grid.picked = std::move(kept);
  return dropped;
}

ComponentIds select_by_size_and_place(const ReviewGrid& grid, std::span<const uint32_t> shown) {
  const SelectFilter& wanted = grid.select_filter;
  const auto [across_x, across_y] = ground_axes(*grid.decomposition);
  ComponentIds matching;
  for (const uint32_t id : shown) {
    const PrimSuper& component = grid.component(id);
    const auto along = [&](Vec3 axis) { return glm::dot(component.centroid, axis); };
    if (wanted.by_height && !wanted.height.contains(along(grid.decomposition->up))) continue;
    if (wanted.by_points && !wanted.points.contains(static_cast<double>(component.points))) continue;
    if (wanted.by_patch && !(wanted.patch_x.contains(along(across_x)) && wanted.patch_y.contains(along(across_y))))
      continue;
    matching.push_back(id);
  }
  return matching;
}

}  // namespace qeb
