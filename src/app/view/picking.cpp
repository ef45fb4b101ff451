#include "app/view/picking.h"

#include "app/app.h"
#include "core/lod/pick.h"

namespace qeb {
namespace {

constexpr float kPickRadiusPoints = 6;

Vec2 usable_size(const View& view) { return glm::max(view.viewport_size, Vec2(1)); }

// In display coordinates. It is built from the camera's axes: inverting the projection in f32 is too coarse to pick
// with.
Vec3 direction_through(const View& view, Vec2 pointer, float points_per_unit) {
  const Vec2 offset = (pointer - view.viewport_min - usable_size(view) / 2.0f) / points_per_unit;
  const auto [right, up] = view.camera.right_up();
  return normalize_or(view.camera.forward() + right * offset.x - up * offset.y, Vec3(0));
}

}  // namespace

ScreenProjection::ScreenProjection(const App& app)
    : corner_(app.view.viewport_min),
      size_(usable_size(app.view)),
      display_to_clip_(app.view.camera.projection_matrix(size_.x / size_.y) * app.view.camera.view_matrix()),
      data_to_clip_(display_to_clip_ * Mat4(up_axis_rotation(app.scene.up_axis))) {}

std::vector<Vec2> ScreenProjection::collect_projected_points(std::span<const Vec3> data_points) const {
  std::vector<Vec2> positions;
  for (const Vec3 point : data_points) {
    if (const auto position = project(point)) positions.push_back(*position);
  }
  return positions;
}

std::optional<Vec3> pick_point_at_cursor(const App& app, Vec2 pointer) {
  const SceneState& scene = app.scene;
  const float points_per_unit = app.view.camera.proj_factor(usable_size(app.view).y);
  const Vec3 origin = to_data(scene.up_axis, app.view.camera.eye());
  const Vec3 direction = to_data(scene.up_axis, direction_through(app.view, pointer, points_per_unit));
  const float slope = kPickRadiusPoints / points_per_unit;
  if (scene.store) return pick_point_on_ray(*scene.store, origin, direction, slope);
  if (scene.splats) return pick_point_on_ray(scene.splats->positions, origin, direction, slope);
  return std::nullopt;
}

void focus_on_pick(App& app, Vec2 pointer) {
  if (const auto picked = pick_point_at_cursor(app, pointer)) {
    app.view.camera.focus_on(to_display(app.scene.up_axis, *picked), app.scene.view_sphere.radius);
  }
}

}  // namespace qeb
