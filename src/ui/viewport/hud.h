#pragma once

// What is painted over the 3D view whatever tool is in use.

#include "gui/widgets.h"

namespace qeb {
struct App;
struct View;
}  // namespace qeb

namespace qeb::ui {

// The frame rate and the points drawn, in the top left corner.
void paint_statistics(const App& app, const gui::Canvas& view);

void paint_fly_crosshair(const gui::Canvas& view);
void paint_arrival_veil(const View& state, const gui::Canvas& view);

}  // namespace qeb::ui
