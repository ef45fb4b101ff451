#pragma once

// The project commands of the File menu and their shortcuts, with the dialogs they need.

namespace qeb {
struct App;
}

namespace qeb::ui {

// Asks for a name only if the scene has no project yet. False if nothing was saved.
bool save_project_command(App& app);

bool save_project_as(App& app);
void open_project_command(App& app);

}  // namespace qeb::ui
