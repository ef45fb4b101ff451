#pragma once

#include "app/confirmation.h"
#include "base/format.h"

namespace qeb {

struct App;

// Reads a second splat capture and merges it, registered or as it lies, with the scene's. The result replaces the
// scene.
void start_splat_merge(App& app, const fs::path& second_capture, IfUnsaved if_unsaved = IfUnsaved::Ask);

void poll_splat_merge(App& app, double now);

}  // namespace qeb
