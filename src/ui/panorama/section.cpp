#include "app/app.h"
#include "app/panorama/panorama.h"
#include "app/panorama/panorama_state.h"
#include "gui/gui.h"
#include "ui/icons.h"
#include "ui/panorama/panorama_ui.h"

namespace qeb::ui {
namespace {

void marker_switch(bool& shown, size_t station_count) {
  const gui::Scope row = gui::row();
  if (eye_button("Show or hide the station markers", shown)) shown = !shown;
  gui::label(fmt::format("{} stations", station_count)).colour(shown ? gui::theme::kText : gui::theme::kMuted);
}

void add_folder_button(App& app) {
  if (gui::button("Add panorama folder…")
          .enabled(app.scene.store != nullptr)
          .tip("A mobile-mapping folder: equirectangular images plus a pano-poses CSV giving each station's "
               "position.")) {
    if (const auto folder = gui::folder_dialog()) add_panorama_folder(app, *folder);
  }
}

void station_list(App& app) {
  const PanoramaView& panoramas = *app.scene.panoramas;
  const gui::Scope list = gui::column({.spacing = 2});
  for (size_t i = 0; i < panoramas.stations.size(); ++i) {
    const PanoramaStation& station = panoramas.stations[i];
    if (station.on_cloud && gui::chip(station.name, panoramas.current == i)) load_panorama_image(app, i);
  }
}

void photograph_controls(App& app) {
  PanoramaSettings& settings = *app.panorama_settings;
  gui::separator();
  if (gui::slider("Opacity", settings.opacity, 0, 1)) set_panorama_opacity(app, settings.opacity);
  if (gui::checkbox("Flip vertically", settings.flip_vertical)) update_panorama_view(app);
  if (gui::checkbox("Mirror horizontally", settings.mirror_horizontal)) update_panorama_view(app);
  if (gui::slider("Rotate (°)", settings.rotate_deg, -180, 180)) update_panorama_view(app);
  if (gui::button("Exit panorama")) exit_panorama(app);
}

}  // namespace

void panoramas_section(App& app) {
  const PanoramaView& panoramas = *app.scene.panoramas;
  const bool has_stations = !panoramas.stations.empty();
  const bool loading = panoramas.e57_stations_job.running();
  if (!has_stations && !loading && !app.scene.store) return;
  const gui::Scope section = gui::section("Panoramas (360°)", {.open_at_first = has_stations});
  if (!section) return;

  if (has_stations) {
    marker_switch(app.panorama_settings->show_markers, count_on_cloud(panoramas.stations));
  } else if (!loading) {
    gui::note("Drop a panorama folder here, or add one — its poses place each station in this cloud.");
  }
  add_folder_button(app);
  if (loading) gui::label("Loading panoramas…").muted();
  gui::note("Step inside a scan's 360° photo, aligned with the cloud.");
  station_list(app);
  if (panoramas.current) photograph_controls(app);
}

}  // namespace qeb::ui
