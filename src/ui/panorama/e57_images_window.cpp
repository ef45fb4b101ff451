#include "app/app.h"
#include "app/panorama/e57_photos.h"
#include "gui/gui.h"
#include "ui/panorama/panorama_ui.h"

namespace qeb::ui {
namespace {

void carousel_controls(E57Photos& photos) {
  const gui::Scope row = gui::row();
  gui::label(fmt::format("{} / {}", photos.shown + 1, photos.images.size())).muted();
  if (gui::button("⏴") && photos.shown > 0) --photos.shown;
  if (gui::button("⏵") && photos.shown + 1 < photos.images.size()) ++photos.shown;
  gui::label(photos.images[photos.shown].label).size(11).muted();
}

}  // namespace

void e57_images_window(App& app) {
  E57Photos& photos = *app.scene.e57_photos;
  if (photos.images.empty()) return;
  if (auto window = gui::tool_window("E57 Images", photos.window_open, {.width = 720, .height = 520})) {
    carousel_controls(photos);
    gui::separator();
    gui::image(photos.images[photos.shown].image, gui::available_size());
  }
}

}  // namespace qeb::ui
