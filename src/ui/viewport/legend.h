#pragma once

#include "app/colour/legend.h"

namespace qeb {
struct App;
}

namespace qeb::ui {

// Draws a colour key `width` points wide; returns the value of the category block that was clicked.
std::optional<float> colour_legend_ui(const ColourLegend& legend, float width);

// The key to the current colouring, floating in the corner of the 3D view.
void view_legend_card(App& app);

}  // namespace qeb::ui
