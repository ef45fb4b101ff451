#include "ui/properties/properties_panel.h"

#include "app/analysis/voxels.h"
#include "app/app.h"
#include "gui/gui.h"
#include "ui/flythrough/flythrough_ui.h"
#include "ui/panorama/panorama_ui.h"
#include "ui/properties/analysis_section.h"
#include "ui/properties/display_section.h"

namespace qeb::ui {
namespace {

void voxel_view_section_ui(App& app) {
  const bool shown = app.scene.colouring.voxel_view;
  gui::note("Solid coloured cubes (Minecraft look)");
  const auto needs_points = gui::disabled_if(!app.scene.has_points());
  if ((shown ? gui::primary_button : gui::button)("Voxel view").tip("Render the cloud as solid coloured cubes.")) {
    shown ? hide_voxel_view(app) : start_voxelize(app);
  }
  if (app.scene.jobs.voxels.running()) gui::label("Voxelizing…").muted();
  const gui::Response resolution = gui::slider("Resolution", app.settings.voxel_res, kVoxelResRange.min,
                                               kVoxelResRange.max, {.step = 1, .logarithmic = true})
                                       .show();
  if (resolution.finished && shown) start_voxelize(app);
}

void navigation_section_ui(App& app) {
  gui::checkbox("Fly mode (game)", app.view.fly_mode);
  gui::checkbox("Invert look Y", app.settings.fly_invert_y).tip("Flip the vertical mouse-look direction in fly mode.");
  gui::slider("Fly speed", app.settings.fly_speed, kFlySpeedRange.min, kFlySpeedRange.max, {.logarithmic = true});
  gui::note("Arrows / WASD move · drag to look · wheel = speed");
}

void camera_readout_ui(const OrbitCamera& camera) {
  const auto grid = gui::grid("camera", {.spacing = {12, 4}, .row_height = 0});
  const std::pair<std::string_view, std::string> rows[] = {{"distance", fmt::format("{:.2f}", camera.distance)},
                                                           {"yaw", fmt::format("{:.0f}°", to_degrees(camera.yaw))},
                                                           {"pitch", fmt::format("{:.0f}°", to_degrees(camera.pitch))}};
  for (const auto& [name, value] : rows) {
    gui::label(name).muted();
    gui::label(value);
  }
}

}  // namespace

void properties_panel_ui(App& app, double now) {
  gui::space(6);
  if (auto header = gui::row()) gui::heading("Properties");
  gui::separator();
  const auto scrolling = gui::scroll_area("properties");
  if (auto section = gui::section("Display", {.open_at_first = true})) display_section_ui(app);
  if (auto section = gui::section("AI Analysis", {.force_open = app.tour.is_at(TourStep::Classify)}))
    analysis_section(app);
  if (auto section = gui::section("Voxel View")) voxel_view_section_ui(app);
  if (auto section = gui::section("Navigation")) navigation_section_ui(app);
  if (auto section = gui::section("Flythrough Video")) record_flythrough_section(app, now);
  panoramas_section(app);
  if (auto section = gui::section("Camera", {.open_at_first = true})) camera_readout_ui(app.view.camera);
}

}  // namespace qeb::ui
