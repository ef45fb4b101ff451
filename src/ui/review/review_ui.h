#pragma once

// Labelling as the frame sees it.

#include "gui/widgets.h"

namespace qeb {
struct App;
}

namespace qeb::ui {

// The grid's keys, early in the frame, and its Escape, last. None acts while a text field has the keyboard.
void review_keys(App& app, double now);
void review_escape_key(App& app);

// The panel over the bottom of the 3D view, or the button that reopens it. Returns what the panel leaves of the view.
gui::Rect review_panel(App& app, double now);

void class_editor_window(App& app);

// Takes the 3D view's clicks and drags that pick components. True while a box or lasso has the pointer.
bool select_in_viewport(App& app, const gui::Canvas& view);

void paint_selection(const App& app, const gui::Canvas& view);

}  // namespace qeb::ui
