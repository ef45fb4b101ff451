#pragma once

// Baking the camera path into one video per selected render mode.

#include "base/format.h"

namespace qeb {

struct App;

// Selects the default mode if none is selected.
void open_flythrough_export(App& app);

// For "trip.mp4" the videos are "trip_KEY.mp4", or without ffmpeg the folders "trip_KEY.frames".
void start_flythrough_export(App& app, const fs::path& output_path);

// Renders the next few frames of a running export. The view shows each mode in turn and is restored at the end.
void step_flythrough_export(App& app);

}  // namespace qeb
