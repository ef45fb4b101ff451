#include "app/tour.h"

#include "app/app.h"
#include "os/file.h"

namespace qeb {
namespace {

fs::path marker_path() { return config_dir() / "tour_done"; }

bool moved_from(const OrbitCamera& baseline, const OrbitCamera& camera) {
  return std::abs(camera.yaw - baseline.yaw) > 0.15f || std::abs(camera.pitch - baseline.pitch) > 0.1f ||
         std::abs(camera.distance - baseline.distance) > 0.15f * baseline.distance;
}

}  // namespace

Tour tour_at_startup() { return {.running = !os::file_info(marker_path())}; }

bool tour_step_done(const App& app) {
  switch (app.tour.step) {
    case TourStep::Load: return !app.scene.items.empty();
    case TourStep::Navigate: return app.tour.camera_baseline && moved_from(*app.tour.camera_baseline, app.view.camera);
    case TourStep::Quality: return app.settings.render_scale > 1 || app.settings.surfels_on;
    case TourStep::Classify: return app.scene.labels.class_labels != nullptr;
    default: return false;
  }
}

void advance_tour(App& app, double now) {
  Tour& tour = app.tour;
  if (tour.step == TourStep::Export) return finish_tour(app);
  tour.step = static_cast<TourStep>(std::to_underlying(tour.step) + 1);
  if (tour.step == TourStep::Export) tour.last_step_reached_at = now;
}

void finish_tour(App& app) {
  // Without the marker the tour is merely offered again at the next start.
  if (os::create_directories(config_dir())) std::ignore = os::write_file(marker_path(), "done");
  app.tour = {.running = false};
  app.messages.status("Tour finished. Replay anytime from Help › Guided tour.");
}

}  // namespace qeb
