// The pictograms of the interface. Each paints into a rectangle in the colour of its button's state, as a `gui::Icon`.
#pragma once

#include "gui/widgets.h"

namespace qeb::ui {

// The label overlays.
void paint_primitives_icon(const gui::Painter& painter, gui::Rect rect, gui::Colour ink);
void paint_classes_icon(const gui::Painter& painter, gui::Rect rect, gui::Colour ink);
void paint_instances_icon(const gui::Painter& painter, gui::Rect rect, gui::Colour ink);
void paint_segments_icon(const gui::Painter& painter, gui::Rect rect, gui::Colour ink);

// The toolbar.
void paint_frame_icon(const gui::Painter& painter, gui::Rect rect, gui::Colour ink);
void paint_grid_icon(const gui::Painter& painter, gui::Rect rect, gui::Colour ink);
void paint_source_camera_icon(const gui::Painter& painter, gui::Rect rect, gui::Colour ink);
void paint_eye_dome_icon(const gui::Painter& painter, gui::Rect rect, gui::Colour ink);
void paint_surface_icon(const gui::Painter& painter, gui::Rect rect, gui::Colour ink);
void paint_fly_icon(const gui::Painter& painter, gui::Rect rect, gui::Colour ink);
void paint_section_icon(const gui::Painter& painter, gui::Rect rect, gui::Colour ink);
void paint_photo_icon(const gui::Painter& painter, gui::Rect rect, gui::Colour ink);
void paint_side_panel_icon(const gui::Painter& painter, gui::Rect rect, gui::Colour ink);

void paint_ruler_icon(const gui::Painter& painter, gui::Rect rect, gui::Colour ink);
void paint_reposition_icon(const gui::Painter& painter, gui::Rect rect, gui::Colour ink);
void paint_tour_icon(const gui::Painter& painter, gui::Rect rect, gui::Colour ink);
void paint_info_icon(const gui::Painter& painter, gui::Rect rect, gui::Colour ink);
void paint_logo(const gui::Painter& painter, gui::Rect rect);
// Has its own colours and size, whatever the rectangle.
void paint_eye_icon(const gui::Painter& painter, gui::Rect rect, bool open);

// The eye of a visibility toggle, as a button.
gui::Widget eye_button(std::string_view name, bool open);

}  // namespace qeb::ui
