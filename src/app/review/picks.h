#pragma once

// Changing the picked set of a review grid.

#include "app/review/review_grid.h"

namespace qeb {

// The component also becomes the anchor.
void toggle_pick(ReviewGrid& grid, uint32_t id);

// Adds everything in `shown` from the anchor to the component; toggles it if the anchor is not shown.
void pick_range_to(ReviewGrid& grid, uint32_t id, std::span<const uint32_t> shown);

void pick_components(ReviewGrid& grid, std::span<const uint32_t> ids);

// Replaces the picks; returns their number.
size_t pick_exactly(ReviewGrid& grid, std::span<const uint32_t> ids);

// These return how many picks were let go. Clearing lets go of the focused component too.
size_t clear_picks(ReviewGrid& grid);
size_t drop_hidden_picks(ReviewGrid& grid, std::span<const uint32_t> shown);

// Those of `shown` that meet every enabled criterion of the grid's select filter.
ComponentIds select_by_size_and_place(const ReviewGrid& grid, std::span<const uint32_t> shown);

}  // namespace qeb
