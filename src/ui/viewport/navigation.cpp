#include "ui/viewport/navigation.h"

#include "app/app.h"
#include "app/view/picking.h"

namespace qeb::ui {
namespace {

using gui::Button;
using gui::Key;

constexpr float kFlySpeedPerScrollPoint = 0.0015f;

// 1 while the letter or the other key is held, unless a text field has the keyboard.
float held(char letter, Key other = Key::none) {
  return !gui::typing() && (gui::key_down(gui::character_key(letter)) || (other != Key::none && gui::key_down(other)));
}

void zoom_by_wheel(OrbitCamera& camera, const gui::Canvas& view) {
  if (view.scroll != 0) camera.zoom(view.scroll);
}

}  // namespace

void navigate_orbit(OrbitCamera& camera, const gui::Canvas& view) {
  if (view.dragging) {
    const bool primary = gui::button_down(Button::primary);
    const bool shift = gui::modifiers().shift;
    if (primary && !shift) camera.orbit(view.drag_delta.x, view.drag_delta.y);
    if ((primary && shift) || gui::button_down(Button::secondary) || gui::button_down(Button::middle)) {
      const Vec2 share = view.drag_delta / glm::max(view.rect.size(), Vec2(1));
      camera.pan(share.x, share.y);
    }
  }
  zoom_by_wheel(camera, view);
}

void navigate_flying(App& app, const gui::Canvas& view) {
  OrbitCamera& camera = app.view.camera;
  float& speed = app.settings.fly_speed;
  if (view.dragging) camera.look_around(view.drag_delta.x, view.drag_delta.y, app.settings.fly_invert_y);
  speed = std::clamp((1 + kFlySpeedPerScrollPoint * view.scroll) * speed, kFlySpeedRange.min, kFlySpeedRange.max);

  const float forward = held('W', Key::up) - held('S', Key::down);
  const float right = held('D', Key::right) - held('A', Key::left);
  const float up = held('E', Key::space) - held('Q');
  if (forward == 0 && right == 0 && up == 0) return;
  camera.fly_move(forward, right, up, gui::frame_step(), gui::modifiers().shift, speed, app.scene.view_sphere.radius);
  gui::repaint();
}

void navigate_section_view(App& app, const gui::Canvas& view) {
  OrbitCamera& camera = app.view.camera;
  if (view.dragging) camera.pan_by_pixels(view.drag_delta.x, view.drag_delta.y, view.rect.height());
  zoom_by_wheel(camera, view);
  if (const auto plane = app.scene.section_plane()) {
    camera.align_to_plane(plane->centre, plane->normal, app.scene.section.slab);
  }
}

void focus_on_double_click(App& app, const gui::Canvas& view) {
  if (view.double_clicked && view.pointer && !app.windows.measure) focus_on_pick(app, *view.pointer);
}

}  // namespace qeb::ui
