#pragma once

// The pointer, the wheel and the keys over the 3D view, turned into moves of the camera.

#include "gui/widgets.h"

namespace qeb {
struct App;
struct OrbitCamera;
}  // namespace qeb

namespace qeb::ui {

void navigate_orbit(OrbitCamera& camera, const gui::Canvas& view);
void navigate_flying(App& app, const gui::Canvas& view);

// Pans and zooms only, and holds the camera square to the cut.
void navigate_section_view(App& app, const gui::Canvas& view);

// Not while the measure tool takes the clicks.
void focus_on_double_click(App& app, const gui::Canvas& view);

}  // namespace qeb::ui
