#pragma once

namespace qeb {
struct App;
}

namespace qeb::ui {

// Asks about the pending action, if there is one.
void confirmation_dialog(App& app);

}  // namespace qeb::ui
