#pragma once

#include "gui/widgets.h"

namespace qeb {
struct App;
}

namespace qeb::ui {

// The frustums of the cameras that came with the dataset, each in a hue of its own.
void paint_source_cameras(const App& app, const gui::Canvas& view);

}  // namespace qeb::ui
