#include "ui/section/section_ui.h"

#include "app/app.h"
#include "app/export/image_export.h"
#include "app/view/picking.h"
#include "core/segment/up_frame.h"
#include "gui/gui.h"
#include "ui/file_filters.h"

namespace qeb::ui {
namespace {

namespace theme = gui::theme;

constexpr float kTrackWidth = 90;

void mode_chips(App& app) {
  const bool vertical = app.scene.section.vertical;
  if (gui::chip("Floor plan", !vertical).tip("Horizontal cut, viewed top-down")) set_section_mode(app, false);
  if (gui::chip("Section", vertical).tip("Vertical cut — rotate it around the vertical axis"))
    set_section_mode(app, true);
}

void rotation_controls(float& angle) {
  constexpr float kSameDegrees = 0.5f;
  float degrees = to_degrees(angle);
  const bool north_south = degrees <= kSameDegrees || degrees >= 180 - kSameDegrees;
  if (gui::chip("N-S", north_south).tip("Cut plane normal +X (0°)")) angle = 0;
  if (gui::chip("E-W", std::abs(degrees - 90) < kSameDegrees).tip("Cut plane normal +Y (90°)")) angle = kPi / 2;
  if (gui::slider("Rotate", degrees, 0, 180, {.format = {.decimals = 1, .suffix = "°"}}).width(kTrackWidth)) {
    angle = to_radians(degrees);
  }
}

void cut_sliders(SceneState& scene) {
  SectionSettings& section = scene.section;
  const SectionRanges range = section_ranges(section.vertical, scene.display_bounds());
  gui::slider(section.vertical ? "Offset" : "Height", section.height, range.min_height, range.max_height)
      .width(kTrackWidth);
  gui::slider("Slab", section.slab, range.min_slab, range.max_slab, {.logarithmic = true}).width(kTrackWidth);
}

void view_buttons(App& app) {
  const bool in_2d = app.scene.section.state == SectionState::View2d;
  if (gui::chip("View 2D", in_2d).tip("Lock into the orthographic 2D view (pan + zoom only)")) toggle_view_2d(app);
  if (gui::button("Save PNG").tip("Export the current view to a PNG image")) {
    const auto path = gui::save_file_dialog({filters::kPng, filters::kJpeg}, "qeb-plan.png");
    if (path) start_image_export(app, *path);
  }
  if (gui::button("🗙").tip("Close the 2D tool")) toggle_section_tool(app);
}

void paint_arrow(const gui::Painter& painter, Vec2 tail, Vec2 tip) {
  constexpr gui::Stroke kStroke{1.8f, theme::kAccent};
  constexpr float kHeadShare = 0.25f;
  constexpr float kHeadAngle = to_radians(36.0f);
  painter.line(tail, tip, kStroke);
  const Vec2 back = (tail - tip) * kHeadShare;
  const Vec2 aside(-back.y, back.x);
  for (const float angle : {kHeadAngle, -kHeadAngle}) {
    painter.line(tip, tip + back * std::cos(angle) + aside * std::sin(angle), kStroke);
  }
}

void section_bar(App& app, gui::Rect below) {
  SectionSettings& section = app.scene.section;
  constexpr float kGapPoints = 4;
  const gui::Rect view = gui::central_rect();
  gui::Frame frame = theme::kToolBarFrame;
  frame.margin = {12, 8};
  const auto bar = gui::floating("2D tool", {.frame = frame,
                                             .within = view,
                                             .anchor = gui::anchor::kBottom,
                                             .offset = {0, below.min.y - view.max.y - kGapPoints}});
  const auto row = gui::wrapping_row({.spacing = 6});
  gui::label("2D").strong().colour(theme::kAccent);
  gui::separator();
  mode_chips(app);
  gui::separator();
  if (section.vertical) {
    rotation_controls(section.angle);
    gui::separator();
  }
  cut_sliders(app.scene);
  gui::separator();
  view_buttons(app);
}

}  // namespace

gui::Rect plan_section_window(App& app, gui::Rect below) {
  const SectionState state = app.scene.section.state;
  if (state == SectionState::Off) return below;
  if (state == SectionState::View2d && gui::consume_key(gui::Key::escape)) {
    toggle_view_2d(app);
    app.messages.status("Left the 2D section view.");
  }
  section_bar(app, below);
  return below.united(gui::last_rect());
}

void paint_section_plane(const App& app, const gui::Canvas& view) {
  constexpr float kArrowShare = 0.35f;
  const auto plane = app.scene.section_plane();
  if (!plane || app.scene.section.state != SectionState::InScene || app.view.camera.orthographic()) return;
  const ScreenProjection screen(app);

  const UpFrame axes = up_frame(plane->normal);
  std::vector<Vec2> corners;
  for (const Vec2 side : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)}) {
    const Vec3 corner = plane->centre + (axes.axis1 * side.x + axes.axis2 * side.y) * plane->half_size;
    if (const auto at = screen.project_displayed(corner)) corners.push_back(*at);
  }
  if (corners.size() == 4) view.painter.stroke_polygon(corners, {2, theme::kAccent});

  const auto tail = screen.project_displayed(plane->centre);
  const auto tip = screen.project_displayed(plane->centre + plane->normal * plane->half_size * kArrowShare);
  if (tail && tip) paint_arrow(view.painter, *tail, *tip);
}

}  // namespace qeb::ui
