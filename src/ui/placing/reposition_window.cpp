#include "app/app.h"
#include "app/placing/placing.h"
#include "base/text.h"
#include "gui/gui.h"
#include "ui/placing/placing_windows.h"

namespace qeb::ui {
namespace {

constexpr float kMetresPerFoot = 0.3048f;

void caption(std::string_view text) { gui::label(text).size(10.5f).strong().muted(); }

gui::Scope captioned_row(std::string_view text) {
  gui::Scope row = gui::row({.spacing = 6});
  gui::label(text).size(11.5f).muted().width(64);
  return row;
}

void move_rows(Vec3& translate, float step) {
  constexpr std::string_view kAxisNames[] = {"East / X", "North / Y", "Up / Z"};
  caption("MOVE");
  for (int axis = 0; axis < 3; ++axis) {
    const auto row = captioned_row(kAxisNames[axis]);
    if (gui::button("-").tip(fmt::format("-{} m", shortest_decimal(step)))) translate[axis] -= step;
    gui::drag_value(fmt::format("{} shift", kAxisNames[axis]), translate[axis],
                    {.speed = step, .format = {.decimals = 3, .suffix = " m"}})
        .width(110);
    if (gui::button("+").tip(fmt::format("+{} m", shortest_decimal(step)))) translate[axis] += step;
  }
}

void turn_rows(Placement& placement) {
  caption("TURN");
  if (auto row = captioned_row("Heading")) {
    gui::drag_value("yaw", placement.yaw_deg, {.speed = 0.25, .format = {.decimals = 2, .suffix = "°"}})
        .tip("Rotate about the up axis — the one you almost always want.");
    for (const auto& [text, degrees] : {std::pair{"-90", -90.0f}, {"+90", 90.0f}, {"180", 180.0f}}) {
      if (gui::button(text)) placement.yaw_deg = glm::mod(placement.yaw_deg + degrees, 360.0f);
    }
  }
  constexpr std::string_view kTiltTip = "For a scanner that was not level. Usually leave these at zero.";
  const auto row = captioned_row("Tilt");
  gui::drag_value("pitch", placement.pitch_deg, {.speed = 0.1, .format = {.decimals = 2, .suffix = "° pitch"}})
      .tip(kTiltTip);
  gui::drag_value("roll", placement.roll_deg, {.speed = 0.1, .format = {.decimals = 2, .suffix = "° roll"}})
      .tip(kTiltTip);
}

void scale_rows(float& scale) {
  caption("SCALE");
  if (auto row = captioned_row("Uniform")) {
    gui::drag_value("scale", scale, {.speed = 0.001, .min = 0.0001, .max = 10000, .format = {.decimals = 4}});
    if (gui::button("ft to m").tip("0.3048 — for a cloud delivered in US survey feet.")) scale = kMetresPerFoot;
    if (gui::button("1.0").tip("Back to original size.")) scale = 1;
  }
  gui::label("Scaling changes every distance and volume you measure afterwards.")
      .size(10.5f)
      .colour(gui::theme::kAmber);
}

void summary(const Placement& placement) {
  const bool moved = !placement.is_neutral();
  gui::label(describe_placement(placement)).size(11.5f).colour(moved ? gui::theme::kAccent : gui::theme::kMuted);
  if (moved) {
    gui::label(fmt::format("the cloud's centre travelled {:.3f} m", placement_displacement(placement, placement.pivot)))
        .size(11)
        .muted();
  }
}

}  // namespace

void reposition_window(App& app) {
  auto& edit = app.scene.placing->reposition;
  if (!edit) return;
  bool open = true;
  if (auto window =
          gui::tool_window(fmt::format("Reposition — {}", edit->layer_name), open, {.width = 340, .aside = true})) {
    Placement& placement = edit->edited;
    gui::note(
        "Move, turn or rescale this cloud. Nothing is written to your file — the placement is remembered with the "
        "project and can be reset at any time.");
    move_rows(placement.translate, edit->move_step);
    turn_rows(placement);
    scale_rows(placement.scale);
    gui::separator();
    summary(placement);

    const auto buttons = gui::row();
    if (gui::button("Reset").enabled(!placement.is_neutral()).tip("Put the cloud back exactly where it was loaded.")) {
      placement = {.pivot = placement.pivot};
    }
    if (gui::primary_button("Done").tip("Keep this placement and close.")) open = false;
  }
  apply_reposition_if_changed(app);
  if (!open) edit.reset();
}

}  // namespace qeb::ui
