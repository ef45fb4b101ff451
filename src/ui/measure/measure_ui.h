#pragma once

#include "gui/widgets.h"

namespace qeb {
struct App;
}

namespace qeb::ui {

// The bar at the bottom of `view`, the uncovered part of the 3D view. Returns the room that it takes.
gui::Rect measure_window(App& app, gui::Rect view);

// The figures of the live volume, for the lower part of that bar.
void volume_panel(App& app);

// The live measurement, over the 3D view.
void paint_measurement(App& app, const gui::Canvas& view);

}  // namespace qeb::ui
