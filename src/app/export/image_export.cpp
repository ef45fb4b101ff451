#include "app/export/image_export.h"

#include "app/app.h"
#include "app/export/export_state.h"
#include "app/export/view_image.h"
#include "base/text.h"
#include "codec/image/image.h"
#include "os/file.h"

namespace qeb {
namespace {

constexpr uint32_t kMinSidePx = 64;
constexpr uint32_t kMinOrthographicSidePx = 2048;
constexpr uint32_t kMaxOrthographicSidePx = 8192;
constexpr int kJpegQuality = 92;

// Returns the size of the file.
Result<size_t> write_image(const fs::path& path, const RenderedImage& image) {
  const std::string extension = to_lower(path.extension().native());
  const bool jpeg = extension == ".jpg" || extension == ".jpeg";
  const auto file = QEB_TRY(jpeg ? encode_jpeg(image.rgba, image.width, image.height, kJpegQuality)
                                 : encode_png(image.rgba, image.width, image.height, Alpha::Drop));
  QEB_TRY(os::write_file(path, file));
  return file.size();
}

std::string save_and_describe(const fs::path& path, const RenderedImage& image) {
  const auto bytes = write_image(path, image);
  if (!bytes) return fmt::format("Save failed: {}", bytes.error().chain());
  return fmt::format("Saved {}×{} ({:.1f} MB) » {}", image.width, image.height, *bytes / 1e6, path);
}

// Returns the status line when the export is over.
std::optional<std::string> advance(App& app, ImageExport& saving) {
  if (!std::exchange(saving.armed, true)) return std::nullopt;

  if (saving.encoder.running()) {
    const auto polled = saving.encoder.poll();
    if (!polled.ended()) return std::nullopt;
    return polled.result.value_or("Save failed (encode)");
  }

  auto image = render_view_image(app, app.view.camera, saving.size);
  if (!image) return "Save failed (render)";
  saving.encoder.start("qeb-img-encode", [path = saving.path, image = *std::move(image)](Progress&) {
    return save_and_describe(path, image);
  });
  return std::nullopt;
}

}  // namespace

gpu::Size saved_image_size(gpu::Size viewport_px, bool orthographic, uint32_t max_texture_dimension) {
  const uint32_t width = std::max(viewport_px.width, 1u);
  const uint32_t height = std::max(viewport_px.height, 1u);
  if (!orthographic) return {std::max(2 * width, kMinSidePx), std::max(2 * height, kMinSidePx)};

  const uint32_t longer_side = std::clamp(max_texture_dimension, kMinOrthographicSidePx, kMaxOrthographicSidePx);
  const auto scaled = [&](uint32_t side) { return std::max(side * longer_side / std::max(width, height), kMinSidePx); };
  return {scaled(width), scaled(height)};
}

void start_image_export(App& app, const fs::path& path) {
  if (app.exports->image) return app.messages.status("An image export is already running…");
  const gpu::Size size = saved_image_size(app.view.viewport_px, app.view.camera.orthographic() != nullptr,
                                          app.gpu_limits.max_texture_dimension);
  app.exports->image = ImageExport{.path = path, .size = size};
  app.messages.status("Exporting {}×{} image…", size.width, size.height);
}

void drop_unrendered_image(App& app) {
  std::optional<ImageExport>& image = app.exports->image;
  if (!image || image->encoder.running()) return;
  app.messages.notify_warning("{} was not saved: another dataset replaced the scene first.", image->path);
  image.reset();
}

void step_image_export(App& app) {
  if (!app.exports->image) return;
  if (const auto outcome = advance(app, *app.exports->image)) {
    app.messages.status_line = *outcome;
    app.exports->image.reset();
  }
}

}  // namespace qeb
