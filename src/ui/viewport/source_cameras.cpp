#include "ui/viewport/source_cameras.h"

#include "app/app.h"
#include "base/colour.h"
#include "ui/viewport/scene_painter.h"

namespace qeb::ui {
namespace {

constexpr float kDepthPerSceneRadius = 0.05f;
constexpr float kMinDepthMetres = 0.001f;
constexpr float kSaturation = 0.72f;

void paint_frustum(const ScenePainter& painter, const SourceCamera& camera, float depth, gui::Colour colour) {
  if (!painter.project(camera.position)) return;
  const float half_short_side = std::tan(camera.fov / 2) * depth;
  const Vec3 centre = camera.position + camera.axis_view * depth;
  const Vec3 right = camera.axis_long * half_short_side * camera.aspect;
  const Vec3 up = camera.axis_short * half_short_side;
  const std::array corners{centre + right - up, centre + right + up, centre - right + up, centre - right - up};

  const gui::Stroke stroke{1.4f, colour};
  painter.closed_line(corners, stroke);
  for (const Vec3 corner : corners) painter.line(camera.position, corner, stroke);
  painter.dot(camera.position, 2.2f, colour);
}

}  // namespace

void paint_source_cameras(const App& app, const gui::Canvas& view) {
  const auto& cameras = app.scene.source_cameras;
  if (!app.settings.show_cameras || cameras.empty()) return;
  const Bounds& bounds = app.scene.scene_bounds;
  const float radius = bounds.empty() ? 0 : bounds.diagonal() / 2;
  const float depth = std::max(kDepthPerSceneRadius * radius, kMinDepthMetres);
  const ScenePainter painter(app, view);
  for (size_t i = 0; i < cameras.size(); ++i) {
    const float hue = static_cast<float>(i) / static_cast<float>(cameras.size());
    paint_frustum(painter, cameras[i], depth, hsv_to_rgb8(hue, kSaturation, 1));
  }
}

}  // namespace qeb::ui
