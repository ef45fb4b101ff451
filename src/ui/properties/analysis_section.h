#pragma once

namespace qeb {
struct App;
}

namespace qeb::ui {

// Segmentation, classification, instances and the comparison with a layer, each with its result.
void analysis_section(App& app);

}  // namespace qeb::ui
