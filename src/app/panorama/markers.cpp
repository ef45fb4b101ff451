#include "app/panorama/markers.h"

#include "app/app.h"
#include "app/panorama/panorama_state.h"
#include "app/view/picking.h"

namespace qeb {
namespace {

// Of the viewport's size, on every side, so that a marker slides out of sight instead of vanishing.
constexpr float kMarginShare = 0.075f;

// Markers have a size in the scene, within limits on the screen.
struct ApparentSize {
  float metres;
  float min_points;
  float max_points;

  float at(float pixels_per_metre) const { return std::clamp(metres * pixels_per_metre, min_points, max_points); }
};

constexpr ApparentSize kDrawnRadius{0.22f, 2.5f, 7};
constexpr ApparentSize kHitRadius{0.55f, 4, 16};
constexpr float kHitSlackPoints = 5;
constexpr float kMinDistanceMetres = 0.01f;

bool is_in_sight(const View& view, Vec2 position) {
  const Vec2 from_centre = glm::abs((position - view.viewport_min) / view.viewport_size - 0.5f);
  return from_centre.x <= 0.5f + kMarginShare && from_centre.y <= 0.5f + kMarginShare;
}

}  // namespace

std::vector<StationMarker> visible_station_markers(const App& app) {
  const PanoramaView& panoramas = *app.scene.panoramas;
  if (panoramas.current || !app.panorama_settings->show_markers) return {};

  const ScreenProjection projection(app);
  const Vec3 eye = to_data(app.scene.up_axis, app.view.camera.eye());
  const float proj_factor = app.view.camera.proj_factor(app.view.viewport_px.height);
  std::vector<StationMarker> markers;
  for (size_t i = 0; i < panoramas.stations.size(); ++i) {
    const PanoramaStation& station = panoramas.stations[i];
    const auto centre = projection.project(station.marker);
    if (!station.on_cloud || !centre || !is_in_sight(app.view, *centre)) continue;
    if (panoramas.occupancy && panoramas.occupancy->hides(station.marker, eye)) continue;
    const float pixels_per_metre = proj_factor / std::max(glm::distance(eye, station.marker), kMinDistanceMetres);
    markers.push_back(
        {i, *centre, kDrawnRadius.at(pixels_per_metre), kHitRadius.at(pixels_per_metre) + kHitSlackPoints});
  }
  return markers;
}

const StationMarker* marker_at(std::span<const StationMarker> markers, Vec2 pointer) {
  const StationMarker* nearest = nullptr;
  for (const StationMarker& marker : markers) {
    const float distance = glm::distance(marker.centre, pointer);
    if (distance <= marker.reach && (!nearest || distance < glm::distance(nearest->centre, pointer))) nearest = &marker;
  }
  return nearest;
}

}  // namespace qeb
