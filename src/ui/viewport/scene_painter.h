#pragma once

#include "app/view/picking.h"
#include "gui/widgets.h"

namespace qeb::ui {

// Draws over the 3D view at positions in data coordinates. What lies behind the camera is left out.
struct ScenePainter : ScreenProjection {
  ScenePainter(const App& app, const gui::Canvas& view) : ScreenProjection(app), flat(view.painter) {}

  gui::Painter flat;  // In window positions.

  void line(Vec3 from, Vec3 to, gui::Stroke stroke) const {
    const auto start = project(from);
    const auto end = project(to);
    if (start && end) flat.line(*start, *end, stroke);
  }

  void closed_line(std::span<const Vec3> corners, gui::Stroke stroke) const {
    for (size_t i = 0; i < corners.size(); ++i) line(corners[i], corners[(i + 1) % corners.size()], stroke);
  }

  void dot(Vec3 centre, float radius, gui::Colour colour) const {
    if (const auto at = project(centre)) flat.fill_circle(*at, radius, colour);
  }

  void ring(Vec3 centre, float radius, gui::Stroke stroke) const {
    if (const auto at = project(centre)) flat.stroke_circle(*at, radius, stroke);
  }
};

}  // namespace qeb::ui
