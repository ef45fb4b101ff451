#include "app/app.h"
#include "app/review/review_state.h"
#include "app/review/selection.h"
#include "app/view/picking.h"
#include "ui/review/review_ui.h"

namespace qeb::ui {
namespace {

using Gesture = SelectionGesture::Kind;

// A smaller box is a slip of the hand, and a lasso gains no point for a smaller move.
constexpr float kMinDragPoints = 3;

constexpr size_t kPickedDots = 2600;
constexpr size_t kFocusDots = 900;

constexpr gui::Colour kBoxFill = gui::Colour::premultiplied(9, 19, 31, 31);
constexpr gui::Colour kPickedDot = gui::Colour::premultiplied(41, 87, 140, 140);
constexpr gui::Colour kFocusHalo = gui::Colour::premultiplied(22, 47, 77, 77);

void extend_gesture(SelectionGesture& gesture, Vec2 pointer) {
  if (gesture.kind == Gesture::Box) {
    gesture.trace = {gesture.trace.front(), pointer};
  } else if (glm::distance(gesture.trace.back(), pointer) >= kMinDragPoints) {
    gesture.trace.push_back(pointer);
  }
}

void finish_gesture(App& app, const SelectionGesture& gesture) {
  const auto& [kind, trace, toggle] = gesture;
  const Vec2 size = glm::abs(trace.back() - trace.front());
  if (kind == Gesture::Lasso) {
    lasso_pick_components(app, trace, toggle);
  } else if (std::max(size.x, size.y) > kMinDragPoints) {
    box_pick_components(app, trace.front(), trace.back(), toggle);
  }
}

void paint_gesture(const gui::Painter& painter, const SelectionGesture& gesture) {
  std::vector<Vec2> outline = gesture.trace;
  if (gesture.kind == Gesture::Box) {
    const gui::Rect box = gui::Rect::spanning(outline.front(), outline.back());
    painter.fill_rect(box, kBoxFill, 2);
    outline = {box.min, box.at(gui::anchor::kTopRight), box.max, box.at(gui::anchor::kBottomLeft)};
  }
  for (size_t i = 0; i < outline.size(); ++i) {
    painter.dashed_line(outline[i], outline[(i + 1) % outline.size()], {1.5f, gui::theme::kAccent}, 10);
  }
  painter.text(outline.front() + Vec2(4, -16), gui::anchor::kTopLeft, gesture.toggle ? "toggle" : "add",
               gui::theme::kAccent, {11});
}

void paint_squares(const gui::Painter& painter, std::span<const Vec2> centres, float side, gui::Colour colour) {
  for (const Vec2 centre : centres) painter.fill_rect(gui::Rect::centred(centre, Vec2(side)), colour);
}

}  // namespace

bool select_in_viewport(App& app, const gui::Canvas& view) {
  ReviewState& review = *app.scene.review;
  if (view.secondary_clicked && view.pointer) focus_component_at(app, *view.pointer);
  if (!review.open_grid()) return false;

  const gui::Modifiers held = gui::modifiers();
  const bool primary_down = gui::button_down(gui::Button::primary);
  if (view.clicked && view.pointer && (held.ctrl || held.shift)) pick_component_at(app, *view.pointer, held.shift);
  if (view.drag_started && primary_down && (held.ctrl || held.alt)) {
    review.gesture = {held.alt ? Gesture::Lasso : Gesture::Box, {view.press_position}, held.shift};
  }
  if (!review.gesture) return false;

  if (view.pointer) extend_gesture(*review.gesture, *view.pointer);
  if (view.drag_stopped) finish_gesture(app, *review.gesture);
  if (view.drag_stopped || !primary_down) review.gesture.reset();
  return true;
}

void paint_selection(const App& app, const gui::Canvas& view) {
  const ReviewGrid* grid = app.scene.review->open_grid();
  if (!grid) return;
  const auto on_screen = [&, screen = ScreenProjection(app)](const ComponentIds& ids, size_t limit) {
    return screen.collect_projected_points(sample_components(*grid->decomposition, ids, limit));
  };
  paint_squares(view.painter, on_screen(grid->picked.ids(), kPickedDots), 5, kPickedDot);
  if (const auto focus = grid->hovered ? grid->hovered : grid->focused) {
    const std::vector<Vec2> dots = on_screen({*focus}, kFocusDots);
    paint_squares(view.painter, dots, 9, kFocusHalo);
    paint_squares(view.painter, dots, 4, gui::theme::kAccent);
  }
  if (const auto& gesture = app.scene.review->gesture) paint_gesture(view.painter, *gesture);
}

}  // namespace qeb::ui
