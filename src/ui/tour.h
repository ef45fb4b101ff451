#pragma once

#include "app/tour.h"
#include "gui/layout.h"

namespace qeb::ui {

// The card of the guided tour and its spotlight, while the tour runs.
void tour_overlay_ui(App& app);

// Tells the tour where the control is that `step` talks about: by default, the widget or container just drawn.
void mark_tour_anchor(App& app, TourStep step, gui::Rect rect = gui::last_rect());

}  // namespace qeb::ui
