#pragma once

namespace qeb {
struct App;
}

namespace qeb::ui {

// The Build Report window, while it is open.
void report_dialog(App& app);

}  // namespace qeb::ui
