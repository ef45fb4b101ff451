#pragma once

#include <string>

namespace qeb {
struct App;
}

namespace qeb::ui {

// The "Export Point Cloud" window, while it is open.
void export_dialog(App& app);

// Asks where to save the mesh, and saves it there.
void export_mesh_as(App& app, std::string default_name);

}  // namespace qeb::ui
