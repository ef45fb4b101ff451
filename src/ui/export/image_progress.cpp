#include "ui/export/image_progress.h"

#include "app/app.h"
#include "app/export/export_state.h"
#include "gui/gui.h"

namespace qeb::ui {

void image_export_progress(const App& app) {
  const std::optional<ImageExport>& saving = app.exports->image;
  if (!saving) return;
  const auto [width, height] = saving->size;
  const gui::Scope box = gui::floating("Image export", {.foreground = true});
  const gui::Scope row = gui::row();
  gui::spinner();
  gui::label(fmt::format("{} {}×{} image ({:.0f} MP)…", saving->encoder.running() ? "Encoding" : "Rendering", width,
                         height, width / 1e6 * height));
}

}  // namespace qeb::ui
