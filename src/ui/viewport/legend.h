#pragma once

#include "app/colour/legend.h"
#include "gui/widgets.h"

namespace qeb {
struct App;
}

namespace qeb::ui {

// Draws a colour key `width` points wide; returns the value of the category block that was clicked.
std::optional<float> colour_legend_ui(const ColourLegend& legend, float width);

// The key to the current colouring, floating in the corner of `view`, the uncovered part of the 3D view. It moves
// above `tool_bars` when they reach that far.
void view_legend_card(App& app, gui::Rect view, gui::Rect tool_bars);

}  // namespace qeb::ui
