#pragma once

// Recording the camera as the user navigates, and keeping the path in a file. Times are in seconds.

#include "base/format.h"

namespace qeb {

struct App;

void start_flythrough_recording(App& app, double now);

// To be called every frame, once the camera has moved.
void record_flythrough_key(App& app, double now);

// What was recorded replaces the camera path, however short it is.
void stop_flythrough_recording(App& app);

void save_flythrough(App& app, const fs::path& file);
void open_flythrough(App& app, const fs::path& file);

}  // namespace qeb
