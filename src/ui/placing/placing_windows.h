#pragma once

namespace qeb {
struct App;
}

namespace qeb::ui {

// Shown while an edit is open. Every change moves the layer at once, and closing undoes nothing.
void reposition_window(App& app);

void align_window(App& app);
void splat_merge_window(App& app);

}  // namespace qeb::ui
