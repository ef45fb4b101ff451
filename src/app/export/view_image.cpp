#include "app/export/view_image.h"

#include "app/app.h"

namespace qeb {

namespace {

// A plan is measured and printed, so it gets every point that the GPU can hold.
constexpr uint64_t kOrthographicPointBudget = 200'000'000;

// How many pixels of the picture one pixel of the view becomes, over the vertical field that both show.
float enlargement(gpu::Size picture_px, gpu::Size view_px) {
  if (view_px.height == 0) return 1;
  return std::fmax(static_cast<float>(picture_px.height) / static_cast<float>(view_px.height), 1.0f);
}

}  // namespace

std::optional<RenderedImage> render_view_image(App& app, const OrbitCamera& camera, gpu::Size size_px,
                                               bool with_panorama) {
  FrameParams frame = frame_params(app, camera, size_px);
  frame.render_scale = 1;
  frame.sharpen = 0;
  frame.slab_on = false;
  frame.show_grid = app.settings.show_grid && !camera.orthographic();
  frame.sprite_scale = enlargement(size_px, app.view.viewport_px);
  frame.panorama_on = with_panorama;

  const uint64_t usual_budget = app.renderer.point_budget();
  if (camera.orthographic()) app.renderer.set_point_budget(kOrthographicPointBudget);
  RenderedImage image = app.renderer.render_headless(frame);
  if (camera.orthographic()) app.renderer.set_point_budget(usual_budget);

  if (image.empty()) return std::nullopt;
  return image;
}

}  // namespace qeb
