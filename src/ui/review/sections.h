#pragma once

// The sections of the review panel, top to bottom. Each needs the open grid, which none of them drops.

#include <span>

#include "gui/geometry.h"

namespace qeb {
struct App;
}

namespace qeb::ui {

// The template chooser, the user's classes and the entry for a new one.
void taxonomy_editor(App& app);

// The brush: one chip per class.
void class_layers_window(App& app);

// Show, solo, lock and edit, a row per class.
void class_layers_box(App& app);

void grid_filter_menu(App& app);
void review_selection_bar(App& app, double now);
void select_filter_window(App& app, std::span<const uint32_t> shown);

// One row of tiles, which stays that high even if it is empty.
void review_grid_tiles(App& app, std::span<const uint32_t> ids, gui::Vec2 tile_size, double now);

}  // namespace qeb::ui
