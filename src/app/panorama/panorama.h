#pragma once

// Importing panorama stations, stepping into one and leaving it.

#include <optional>

#include "base/format.h"

namespace qeb {

struct App;

// Replaces the stations by those of the folder's pose file, or by the one whose photograph is `only_image`.
void import_panorama_folder(App& app, const fs::path& folder, const std::optional<fs::path>& only_image = std::nullopt);

// The same for a folder that the user chose, which may have its pose file one level down, or none.
void add_panorama_folder(App& app, const fs::path& folder);

// Puts the camera at the station and starts to decode its photograph, closing the 2D tool first. An index beyond the
// stations is ignored.
void load_panorama_image(App& app, size_t station);
void poll_panorama_image(App& app);

// Shows the photograph anew. Call it after a change of the panorama settings or the up axis.
void update_panorama_view(App& app);

// Clamps to 0..1. Far cheaper than `update_panorama_view`.
void set_panorama_opacity(App& app, float opacity);

// Also turns fly mode off. The camera stays where it is.
void exit_panorama(App& app);

}  // namespace qeb
