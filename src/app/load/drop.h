#pragma once

#include "app/load/loader.h"

namespace qeb {

// Opens a file or folder that was dropped on the window, by what it is.
void open_dropped_path(App& app, const fs::path& path, LoadAs load_as);

}  // namespace qeb
