#pragma once

#include "app/jobs/job_slot.h"
#include "app/panorama/stations.h"
#include "codec/image/image.h"
#include "core/grid/occupancy_grid.h"

namespace qeb {

// How panoramas are shown. It outlasts a scene.
struct PanoramaSettings {
  float opacity = 1;  // Of the photograph over the cloud.
  float rotate_deg = 0;
  bool flip_vertical = false;
  bool mirror_horizontal = true;
  bool show_markers = true;
};

// The stations of a scene.
struct PanoramaView {
  std::vector<PanoramaStation> stations;
  std::optional<OccupancyGrid> occupancy;  // Hides markers behind the cloud, once a folder was imported.
  std::optional<size_t> current;           // The station that the user stands in.
  std::optional<DecodedImage> image;       // Its photograph, once decoded.
  JobSlot<Result<DecodedImage>> image_job;
  JobSlot<std::vector<PanoramaStation>> e57_stations_job;
};

}  // namespace qeb
