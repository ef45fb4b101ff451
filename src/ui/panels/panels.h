#pragma once

namespace qeb {
struct App;
}

namespace qeb::ui {

// The panels of the main window. Each takes its strip from the room that the ones before it left.
void top_bar(App& app);
void message_bar(App& app);  // Only while there is a notice.
void progress_strip(App& app);
void scene_panel(App& app);

// Details of the selected layer, within the Scene panel.
void inspector_ui(const App& app);

}  // namespace qeb::ui
