#include "app/app.h"
#include "app/panorama/e57_photos.h"
#include "gui/gui.h"
#include "ui/icons.h"
#include "ui/menus/menus.h"
#include "ui/panels/panels.h"
#include "ui/tour.h"

namespace qeb::ui {
namespace {

struct OverlayChip {
  LabelOverlay overlay;
  std::string_view tip;
  void (*icon)(const gui::Painter&, gui::Rect, gui::Colour);
};

constexpr OverlayChip kOverlayChips[] = {
    {LabelOverlay::Primitives, "Primitives — one colour per component of the decomposition", paint_primitives_icon},
    {LabelOverlay::Classes, "Classes — semantic labels (floor / ceiling / wall / …)", paint_classes_icon},
    {LabelOverlay::Segments, "Segments — geometric patches", paint_segments_icon},
    {LabelOverlay::Instances, "Instances — each object told apart", paint_instances_icon},
};

void divider() {
  gui::space(6);
  gui::separator();
  gui::space(6);
}

void brand() {
  const gui::Canvas logo = gui::drawing({24, 24});
  paint_logo(logo.painter, logo.rect);
  gui::space(2);
  gui::label("QEB").size(16).strong();
  gui::space(2);
}

void menus(App& app) {
  if (auto menu = gui::menu("File")) file_menu_ui(app);
  mark_tour_anchor(app, TourStep::Export);
  if (auto menu = gui::menu("Process")) process_menu_ui(app);
  if (auto menu = gui::menu("Help")) help_menu_ui(app);
}

void toggle(std::string_view tip, gui::Icon icon, bool& on) {
  if (gui::icon_button(tip, std::move(icon)).selected(on)) on = !on;
}

void photos_toggle(E57Photos& photos) {
  if (!photos.images.empty()) {
    toggle(fmt::format("Embedded photos / panoramas ({})", photos.images.size()), paint_photo_icon, photos.window_open);
  } else if (photos.job.running()) {
    gui::label("Images…").muted();
  }
}

void view_tools(App& app) {
  const gui::Scope tools = gui::row({.spacing = 2});
  if (gui::icon_button("Frame the scene", paint_frame_icon)) frame_scene(app);
  toggle("Ground grid", paint_grid_icon, app.settings.show_grid);
  if (!app.scene.source_cameras.empty()) toggle("Source cameras", paint_source_camera_icon, app.settings.show_cameras);
  toggle("Eye-dome lighting", paint_eye_dome_icon, app.settings.edl_enabled);
  toggle("Surface reconstruction · off = crisp EDL points", paint_surface_icon, app.settings.surface_recon);
  toggle("Fly navigation: arrows/WASD move · drag to look · wheel = speed", paint_fly_icon, app.view.fly_mode);
  mark_tour_anchor(app, TourStep::Navigate);
  const bool cutting = app.scene.section.state != SectionState::Off;
  if (gui::icon_button("2D sections & floor plans", paint_section_icon).selected(cutting)) toggle_section_tool(app);
  photos_toggle(*app.scene.e57_photos);
}

void overlay_chips(App& app) {
  bool first = true;
  for (const OverlayChip& chip : kOverlayChips) {
    if (!has_overlay_data(app.scene, chip.overlay)) continue;
    if (std::exchange(first, false)) divider();
    const bool active = app.scene.colouring.overlay == chip.overlay;
    if (gui::icon_button(overlay_name(chip.overlay), chip.icon, {30, 24}, {7, 5}).tip(chip.tip).selected(active)) {
      toggle_overlay(app, chip.overlay);
    }
  }
}

}  // namespace

void top_bar(App& app) {
  const gui::Scope bar =
      gui::panel("Top bar", gui::Side::top, {.frame = {.margin = {8, 6}, .fill = gui::theme::kBackground}});
  const gui::Scope row = gui::row({.spacing = 2});
  brand();
  divider();
  menus(app);
  divider();
  view_tools(app);
  mark_tour_anchor(app, TourStep::Tools);
  overlay_chips(app);
  if (auto right = gui::right_aligned()) {
    toggle("Show / hide the Properties panel", paint_side_panel_icon, app.settings.show_props);
  }
}

}  // namespace qeb::ui
