#include "app/load/drop.h"

#include "app/app.h"
#include "app/panorama/panorama.h"
#include "base/display.h"
#include "base/text.h"
#include "io/panorama.h"
#include "os/file.h"

namespace qeb {
namespace {

bool looks_like_panorama(const fs::path& path) {
  const std::string extension = to_lower(path.extension().native());
  return (extension == ".jpg" || extension == ".jpeg" || extension == ".png") &&
         to_lower(path.stem().native()).contains("pano");
}

void open_folder(App& app, const fs::path& folder) {
  if (const auto with_poses = locate_pano_poses(folder)) return import_panorama_folder(app, *with_poses);
  app.messages.notify_error(
      "No panorama poses in {}. A panorama folder holds the images plus a pano-poses CSV saying where each one was "
      "taken.",
      display_name(folder, folder.native()));
}

void open_panorama(App& app, const fs::path& image) {
  const fs::path folder = image.parent_path();
  if (has_pano_poses(folder)) return import_panorama_folder(app, folder, image);
  app.messages.notify_error(
      "That looks like a panorama, but there is no pano-poses CSV beside it, so there is nothing to say where it was "
      "taken.");
}

}  // namespace

void open_dropped_path(App& app, const fs::path& path, LoadAs load_as) {
  if (is_video_path(path)) return decline_video(app);
  if (os::is_directory(path)) return open_folder(app, path);
  if (looks_like_panorama(path)) return open_panorama(app, path);
  start_load(app, path, load_as);
}

}  // namespace qeb
