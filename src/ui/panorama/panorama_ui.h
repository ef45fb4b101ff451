#pragma once

#include "gui/widgets.h"

namespace qeb {
struct App;
}

namespace qeb::ui {

// The Properties section "Panoramas (360°)" with its header; nothing for a scene that can have no stations.
void panoramas_section(App& app);

// The strip and the keys of the 3D view while the user is inside a station.
void panorama_overlay(App& app, const gui::Canvas& view);

// Paints the markers of the stations, and enters the one that is clicked.
void station_markers(App& app, const gui::Canvas& view);

void e57_images_window(App& app);

}  // namespace qeb::ui
