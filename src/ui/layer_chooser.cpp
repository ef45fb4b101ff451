#include "ui/layer_chooser.h"

#include "app/scene/scene_state.h"
#include "gui/gui.h"

namespace qeb::ui {

void layer_chooser(std::string_view caption, const SceneState& scene, size_t& chosen) {
  const auto name_of = [&](size_t layer) { return scene.find_item(scene.comparison_layers[layer].item_id)->name; };
  chosen = std::min(chosen, scene.comparison_layers.size() - 1);
  if (auto list = gui::combo(caption, name_of(chosen))) {
    for (size_t layer = 0; layer < scene.comparison_layers.size(); ++layer) {
      if (gui::menu_item(name_of(layer)).selected(layer == chosen)) chosen = layer;
    }
  }
}

}  // namespace qeb::ui
