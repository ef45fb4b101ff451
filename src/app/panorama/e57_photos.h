#pragma once

// The photographs in a scene's E57 file: flat ones for the "E57 Images" window, spherical ones as panorama stations.

#include <vector>

#include "app/jobs/job_slot.h"
#include "base/bitmap.h"

namespace qeb {

struct App;
struct SceneState;

struct E57Photo {
  std::string label;
  std::shared_ptr<const Bitmap> image;  // Scaled down for the screen.
};

struct E57Photos {
  JobSlot<std::vector<E57Photo>> job;
  std::vector<E57Photo> images;
  size_t shown = 0;
  bool window_open = false;
};

// Does nothing unless the scene comes from an E57 file.
void start_e57_photos(SceneState& scene);
void poll_e57_photos(App& app);

}  // namespace qeb
