#include "app/panorama/panorama.h"

#include "app/app.h"
#include "app/panorama/panorama_state.h"
#include "app/view/section.h"
#include "base/log.h"
#include "io/e57/images.h"
#include "io/panorama.h"

namespace qeb {
namespace {

constexpr float kOpacityOnEntry = 0.6f;
// So short an orbit that the eye turns on the spot.
constexpr float kOrbitDistanceInside = 0.01f;

std::vector<PanoramaStation> station_poses(const PanoSet& poses, DVec3 origin,
                                           const std::optional<fs::path>& only_image) {
  std::vector<PanoramaStation> stations;
  for (const PanoPose& pose : poses) {
    if (only_image && pose.image_path != *only_image) continue;
    stations.push_back(make_station(pose.name, pose.image_path, pose.position - origin, pose.rotation));
  }
  std::ranges::stable_sort(stations, {}, &PanoramaStation::name);
  return stations;
}

void report_import(Messages& messages, std::span<const PanoramaStation> stations) {
  const size_t on_cloud = count_on_cloud(stations);
  if (on_cloud == stations.size())
    return messages.status("{} panorama station(s) — click one to step inside.", on_cloud);
  messages.status(
      "{} of {} panorama station(s) sit on this cloud — click one to step inside. The other {} are outside it and are "
      "hidden.",
      on_cloud, stations.size(), stations.size() - on_cloud);
}

Result<DecodedImage> pano_image_thread(const PanoImageSource& source, const fs::path& scene_file) {
  const auto* embedded = std::get_if<E57Panorama>(&source);
  return embedded ? extract_e57_image(scene_file, embedded->index) : decode_panorama(std::get<fs::path>(source));
}

}  // namespace

void import_panorama_folder(App& app, const fs::path& folder, const std::optional<fs::path>& only_image) {
  SceneState& scene = app.scene;
  if (scene.items.empty()) {
    return app.messages.notify_error(
        "Open the point cloud first, then drop the panorama folder onto it — the poses are in the cloud's coordinate "
        "frame and have nowhere to go without it.");
  }
  const auto poses = read_pano_set(folder);
  if (!poses) return app.messages.notify_error("Could not read the panorama poses: {}", poses.error().chain());
  auto stations = station_poses(*poses, scene.scene_origin, only_image);
  if (stations.empty()) return app.messages.notify_error("That panorama has no pose in the folder's CSV.");

  PanoramaView& panoramas = *scene.panoramas;
  if (panoramas.current) exit_panorama(app);
  panoramas = {.stations = std::move(stations)};
  if (scene.store) {
    place_mobile_stations(panoramas.stations, scene.store->points.slice());
    panoramas.occupancy.emplace(scene.store->points.slice(), scene.store->bounds());
  }
  report_import(app.messages, panoramas.stations);
}

void add_panorama_folder(App& app, const fs::path& folder) {
  if (const auto with_poses = locate_pano_poses(folder)) return import_panorama_folder(app, *with_poses);
  app.messages.notify_error(
      "That folder has no pano-poses CSV, so there is nothing to say where the images were taken.");
}

void load_panorama_image(App& app, size_t index) {
  PanoramaView& panoramas = *app.scene.panoramas;
  if (index >= panoramas.stations.size() || !is_finite(panoramas.stations[index].position)) return;
  const PanoramaStation& station = panoramas.stations[index];
  // A cut or a flat camera would show the photograph out of register with the cloud, and the tool's bar covers the
  // station's strip.
  if (app.scene.section.state != SectionState::Off) toggle_section_tool(app);

  app.view.fly_mode = true;
  app.view.arrival_glide.reset();
  app.view.camera.target = to_display(app.scene.up_axis, station.position);
  app.view.camera.distance = kOrbitDistanceInside;
  set_panorama_opacity(app, kOpacityOnEntry);

  panoramas.current = index;
  panoramas.image.reset();
  panoramas.image_job.start("qeb-pano-img", [source = station.source, file = app.scene.source_path.value_or("")](
                                                Progress&) { return pano_image_thread(source, file); });
  app.messages.status("Loading panorama: {}…", station.name);
}

void poll_panorama_image(App& app) {
  PanoramaView& panoramas = *app.scene.panoramas;
  auto polled = panoramas.image_job.poll();
  if (!polled.ended()) return;
  const std::string& name = panoramas.stations[panoramas.current.value()].name;
  if (!polled.result || !*polled.result) {
    // The photograph of the station before must not pass for this one's.
    app.renderer.clear_panorama();
    const std::string reason = polled.result ? polled.result->error().chain() : "it could not be read";
    log::plain("[qeb] panorama not shown: {}", reason);
    return app.messages.status("Could not show the panorama photograph of {}: {}", name, reason);
  }
  panoramas.image = *std::move(*polled.result);
  update_panorama_view(app);
  app.messages.status("Inside panorama: {}", name);
}

void update_panorama_view(App& app) {
  const PanoramaView& panoramas = *app.scene.panoramas;
  if (!panoramas.current || !panoramas.image) return;
  const PanoramaSettings& settings = *app.panorama_settings;
  const Mat3 display_to_data = glm::transpose(up_axis_rotation(app.scene.up_axis));
  app.renderer.set_panorama(panoramas.image->pixels, {panoramas.image->width, panoramas.image->height},
                            {.rotation = Mat4(panoramas.stations[*panoramas.current].rotation * display_to_data),
                             .opacity = settings.opacity,
                             .flip_vertical = settings.flip_vertical,
                             .longitude_offset = to_radians(settings.rotate_deg),
                             .mirror = settings.mirror_horizontal});
}

void set_panorama_opacity(App& app, float opacity) {
  app.panorama_settings->opacity = std::clamp(opacity, 0.0f, 1.0f);
  app.renderer.set_pano_opacity(app.panorama_settings->opacity);
}

void exit_panorama(App& app) {
  PanoramaView& panoramas = *app.scene.panoramas;
  app.renderer.clear_panorama();
  panoramas.current.reset();
  panoramas.image.reset();
  panoramas.image_job.reset();
  app.view.fly_mode = false;
}

}  // namespace qeb
