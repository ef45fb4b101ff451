#include "app/panorama/e57_photos.h"

#include "app/app.h"
#include "app/panorama/panorama_state.h"
#include "base/log.h"
#include "codec/image/resize.h"
#include "io/e57/images.h"
#include "io/file_kind.h"

namespace qeb {
namespace {

constexpr uint32_t kMaxImageSidePx = 1600;

std::vector<E57Photo> e57_images_thread(const fs::path& path) {
  std::vector<E57Photo> images;
  for (E57ImageEntry& entry : list_e57_images(path).value_or(std::vector<E57ImageEntry>())) {
    std::string label = std::move(entry.label);
    if (auto image = shrink_to_fit(std::move(entry), kMaxImageSidePx)) {
      images.push_back(
          {std::move(label), std::make_shared<Bitmap>(Bitmap{image->width, image->height, std::move(image->pixels)})});
    } else {
      log::plain("[qeb] E57 image {} not shown: {}", label, image.error().chain());
    }
  }
  return images;
}

// `store` may be null.
std::vector<PanoramaStation> e57_panos_thread(const fs::path& path, DVec3 origin, const PointStore* store) {
  std::vector<PanoramaStation> stations;
  for (const E57PanoEntry& entry : list_e57_panoramas(path).value_or(std::vector<E57PanoEntry>())) {
    stations.push_back(
        make_station(entry.label, E57Panorama{stations.size()}, entry.translation - origin, entry.rotation));
  }
  if (store && !stations.empty()) place_scan_stations(stations, store->points.slice());
  return stations;
}

void poll_images(E57Photos& photos, Messages& messages) {
  auto polled = photos.job.poll();
  if (!polled.result || polled.result->empty()) return;
  photos.images = *std::move(polled.result);
  photos.window_open = true;
  messages.status("E57: {} image(s) loaded.", photos.images.size());
}

void poll_stations(PanoramaView& panoramas, Messages& messages) {
  auto polled = panoramas.e57_stations_job.poll();
  if (!polled.result) return;
  panoramas.stations = *std::move(polled.result);
  if (const size_t count = count_on_cloud(panoramas.stations); count > 0) {
    messages.status("E57: {} panorama(s) on the cloud.", count);
  }
}

}  // namespace

void start_e57_photos(SceneState& scene) {
  if (!scene.source_path || file_kind(*scene.source_path) != FileKind::E57) return;
  const fs::path path = *scene.source_path;
  scene.e57_photos->job.start("qeb-e57-images", [path](Progress&) { return e57_images_thread(path); });
  scene.panoramas->e57_stations_job.start("qeb-e57-panos",
                                          [path, origin = scene.scene_origin, store = scene.store](Progress&) {
                                            return e57_panos_thread(path, origin, store.get());
                                          });
}

void poll_e57_photos(App& app) {
  poll_images(*app.scene.e57_photos, app.messages);
  poll_stations(*app.scene.panoramas, app.messages);
}

}  // namespace qeb
