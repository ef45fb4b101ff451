#pragma once

namespace qeb {
struct App;
}

namespace qeb::ui {

void about_window(App& app);

// Shows the user guide in the desktop's program for it.
void open_user_guide(App& app);

}  // namespace qeb::ui
