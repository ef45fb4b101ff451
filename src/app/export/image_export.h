#pragma once

// Saving the 3D view as a picture: rendered within a frame, then encoded and written in the background.

#include "app/jobs/job_slot.h"
#include "gpu/handles.h"

namespace qeb {

struct App;

struct ImageExport {
  fs::path path;
  gpu::Size size;
  bool armed = false;            // A frame has shown the progress box, so the next may stall on the render.
  JobSlot<std::string> encoder;  // Runs once the picture is rendered, and yields the status line.
};

// Twice the viewport in perspective. An orthographic view is as large as the GPU's textures allow, within 2048 to 8192.
gpu::Size saved_image_size(gpu::Size viewport_px, bool orthographic, uint32_t max_texture_dimension);

// JPEG if the path's extension says so, and PNG otherwise.
void start_image_export(App& app, const fs::path& path);

// For when the scene goes. A picture that is already rendered is still written.
void drop_unrendered_image(App& app);

// Once a frame.
void step_image_export(App& app);

}  // namespace qeb
