#pragma once

namespace qeb {
struct App;
}

namespace qeb::ui {

// The box that is shown while an image is being saved.
void image_export_progress(const App& app);

}  // namespace qeb::ui
