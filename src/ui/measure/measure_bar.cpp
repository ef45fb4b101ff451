#include "app/app.h"
#include "app/measure/measure.h"
#include "gui/gui.h"
#include "ui/icons.h"
#include "ui/measure/measure_ui.h"

namespace qeb::ui {
namespace {

namespace theme = gui::theme;

constexpr float kRaisedPoints = 52;
constexpr Vec2 kCornerOffset{8, -8};
constexpr float kRulerButtonPoints = 34;

struct ModeButton {
  MeasureMode mode;
  std::string_view tip;
};

constexpr ModeButton kModeButtons[] = {
    {MeasureMode::Point, "Pick one point to read its X/Y/Z coordinates"},
    {MeasureMode::Distance, "Pick two points for 3D / horizontal / vertical distance"},
    {MeasureMode::Area, "Trace a polygon (3+ clicks) for its surface area + perimeter"},
    {MeasureMode::Volume,
     "Trace a base polygon (3+ clicks) around the material. Volume is measured between a base plane through your picks "
     "and the surface the points actually form — reported as fill (above the plane) and cut (below)."},
};

bool ruler_toggle(bool on) {
  const gui::Canvas button = gui::canvas("Measure", Vec2(kRulerButtonPoints), "Measure");
  const gui::Colour idle = button.hovered ? theme::kHoverBackground : theme::kFaintBackground;
  button.painter.fill_rect(button.rect, on ? theme::kPrimary : idle, 8);
  paint_ruler_icon(button.painter, button.rect, on ? theme::kText : theme::kMuted);
  return button.clicked;
}

void tool_row(App& app) {
  const auto row = gui::row({.height = kRulerButtonPoints});
  if (ruler_toggle(app.windows.measure)) toggle_measure_tool(app);
  if (!app.windows.measure) return;

  gui::separator();
  for (const auto& [mode, tip] : kModeButtons) {
    if (gui::chip(measure_mode_name(mode), mode == app.settings.measure_mode).tip(tip)) set_measure_mode(app, mode);
  }
  gui::separator();
  gui::label(measure_readout(app)).size(12.5f);

  const size_t kept = app.scene.measuring->kept_measurements.size();
  if (gui::button(kept > 0 ? fmt::format("Keep ({})", kept) : "Keep")
          .tip("Add this measurement to the report. The app holds one live measurement at a time, so this is what "
               "stops the previous one being lost when you take the next.")) {
    keep_measurement(app);
  }
  if (gui::button("🗙").tip("Clear")) clear_measurement(app);
}

// Above a panel the middle is where the scene is, so the bar steps aside.
gui::FloatingOptions bar_placement(gui::Rect view) {
  const bool above_panel = view.max.y < gui::central_rect().max.y;
  if (above_panel) return {.within = view, .anchor = gui::anchor::kBottomLeft, .offset = kCornerOffset};
  return {.within = view, .anchor = gui::anchor::kBottom, .offset = {0, -kRaisedPoints}};
}

}  // namespace

gui::Rect measure_window(App& app, gui::Rect view) {
  gui::Rect content;
  if (auto bar = gui::floating("Measure bar", bar_placement(view))) {
    tool_row(app);
    content = gui::last_rect();
    if (app.windows.measure && has_volume_boundary(app)) volume_panel(app);
    content = content.united(gui::last_rect());
  }
  return content.expanded(theme::kToolBarFrame.margin);
}

}  // namespace qeb::ui
