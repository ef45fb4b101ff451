#pragma once

namespace qeb {
struct App;
}

namespace qeb::ui {

// Up axis, point or mesh appearance, and rendering quality.
void display_section_ui(App& app);

}  // namespace qeb::ui
