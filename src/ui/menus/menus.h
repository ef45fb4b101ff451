#pragma once

namespace qeb {
struct App;
}

namespace qeb::ui {

// The entries of the three menus.
void file_menu_ui(App& app);
void process_menu_ui(App& app);
void help_menu_ui(App& app);

}  // namespace qeb::ui
