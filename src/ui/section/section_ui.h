#pragma once

#include "gui/widgets.h"

namespace qeb {
struct App;
}

namespace qeb::ui {

// The bar of the 2D tool, while it is open, and its Escape key. It stands on the bar `below`.
// Returns the room that the two take together.
gui::Rect plan_section_window(App& app, gui::Rect below);

// The outline of the cut and an arrow along its normal, while the cut is seen in 3D.
void paint_section_plane(const App& app, const gui::Canvas& view);

}  // namespace qeb::ui
