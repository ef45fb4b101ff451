#pragma once

// Between data coordinates and the window, as the viewport was last laid out. Window positions are in points.

#include <glm/mat4x4.hpp>

#include <optional>
#include <span>
#include <vector>

#include "base/math.h"

namespace qeb {

struct App;

class ScreenProjection {
 public:
  explicit ScreenProjection(const App& app);

  // None for a point behind the camera.
  std::optional<Vec2> project(Vec3 data_point) const { return to_screen(data_to_clip_ * Vec4(data_point, 1)); }
  std::optional<Vec2> project_displayed(Vec3 point) const { return to_screen(display_to_clip_ * Vec4(point, 1)); }

  // Leaves out the points behind the camera.
  std::vector<Vec2> collect_projected_points(std::span<const Vec3> data_points) const;

 private:
  std::optional<Vec2> to_screen(Vec4 clip) const {
    if (!(clip.w > 0)) return std::nullopt;
    return corner_ + size_ * (Vec2(clip.x, -clip.y) / clip.w * 0.5f + 0.5f);
  }

  Vec2 corner_;
  Vec2 size_;
  Mat4 display_to_clip_;
  Mat4 data_to_clip_;
};

// The nearest point or splat centre within a few points of the pointer, in data coordinates.
std::optional<Vec3> pick_point_at_cursor(const App& app, Vec2 pointer);

// Centres the point under the pointer, if there is one, and moves closer.
void focus_on_pick(App& app, Vec2 pointer);

}  // namespace qeb
