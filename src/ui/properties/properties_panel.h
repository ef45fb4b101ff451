#pragma once

namespace qeb {
struct App;
}

namespace qeb::ui {

// The content of the right side panel: view settings and analysis controls, in collapsible sections.
void properties_panel_ui(App& app, double now);

}  // namespace qeb::ui
