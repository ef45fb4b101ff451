#pragma once

namespace qeb {
struct App;
}

namespace qeb::ui {

// Fills the available room with the 3D view: takes its input, hands the frame to the renderer and draws the overlays.
void viewport_ui(App& app, double now);

}  // namespace qeb::ui
