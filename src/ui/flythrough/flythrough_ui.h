#pragma once

#include "gui/widgets.h"

namespace qeb {
struct App;
}

namespace qeb::ui {

// The body of the Properties section "Flythrough Video".
void record_flythrough_section(App& app, double now);

// Says at the top of the 3D view that a path is being recorded or exported.
void paint_flythrough_badge(const App& app, const gui::Canvas& view, double now);

// Cannot be closed while an export runs.
void flythrough_export_window(App& app);

}  // namespace qeb::ui
