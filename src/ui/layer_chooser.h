#pragma once

#include <cstddef>
#include <string_view>

namespace qeb {
struct SceneState;
}

namespace qeb::ui {

// A combo box over the comparison layers, of which there must be one.
void layer_chooser(std::string_view caption, const SceneState& scene, size_t& chosen);

}  // namespace qeb::ui
