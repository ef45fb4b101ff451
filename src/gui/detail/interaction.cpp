#include "gui/detail/interaction.h"

#include <glm/geometric.hpp>

#include "gui/detail/surface.h"
#include "gui/detail/text.h"
#include "gui/detail/toolkit.h"

namespace qeb::gui {
namespace {

constexpr float kDragThresholdPoints = 4;
constexpr double kDoubleClickSeconds = 0.35;
constexpr float kPointsPerNotch = 50;
constexpr double kHoverDelaySeconds = 0.4;
constexpr float kHoverTextWidth = 380;
// Owns a gesture that no widget may have.
constexpr Id kNobody = 1;

void begin_gesture(Gesture& gesture, const event::ButtonChanged& press, Vec2 position) {
  const bool repeats_click = !gesture.is_drag && !gesture.repeats_click && gesture.button == press.button &&
                             press.time - gesture.time < kDoubleClickSeconds &&
                             glm::distance(position, gesture.origin) < kDragThresholdPoints;
  gesture = {.button = press.button,
             .origin = position,
             .time = press.time,
             .active = true,
             .began = true,
             .repeats_click = repeats_click};
}

struct EventReader {
  InputState& input;
  Gesture& gesture;

  void operator()(const event::PointerMoved& move) const {
    if (!move.position && gesture.active) return;
    if (move.position && input.pointer) input.pointer_delta += *move.position - *input.pointer;
    input.pointer = move.position;
    if (gesture.active && !gesture.is_drag && glm::distance(*input.pointer, gesture.origin) > kDragThresholdPoints) {
      gesture.is_drag = gesture.became_drag = true;
    }
  }
  void operator()(const event::ButtonChanged& change) const {
    if (!input.pointer) return;
    input.buttons_down[static_cast<size_t>(change.button)] = change.down;
    if (change.down && !gesture.active) begin_gesture(gesture, change, *input.pointer);
    gesture.ended = gesture.active && input.buttons_down.none();
    gesture.active = input.buttons_down.any();
  }
  void operator()(const event::KeyChanged& change) const {
    input.keys_down[static_cast<size_t>(change.key)] = change.down;
    // Escape in a text field only leaves the field.
    if (change.down && !(change.key == Key::escape && typing())) input.key_presses.push_back(change.key);
  }
  void operator()(const event::Scrolled& wheel) const { input.scroll += wheel.notches * kPointsPerNotch; }
  void operator()(const event::ModifiersChanged& change) const { input.modifiers = change.modifiers; }
  void operator()(const event::Typed& typed) const { ImGui::GetIO().AddInputCharacter(typed.character); }
  void operator()(const event::Dropped& drop) const { input.dropped = drop.paths; }
  void operator()(const event::DragHovered& drag) const { input.files_hovering = drag.files; }
  void operator()(const event::CloseAsked&) const { input.close_asked = true; }
};

void mirror_to_toolkit(const InputState& input) {
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = to_im(input.pointer.value_or(Vec2(-FLT_MAX)));
  for (size_t button = 0; button < input.buttons_down.size(); ++button)
    io.MouseDown[button] = input.buttons_down[button];
  for (size_t key = 0; key < input.keys_down.size(); ++key) io.KeysDown[key] = input.keys_down[key];
  io.MouseWheel = input.scroll / kPointsPerNotch;
  io.KeyCtrl = input.modifiers.ctrl;
  io.KeyShift = input.modifiers.shift;
  io.KeyAlt = input.modifiers.alt;
}

}  // namespace

void read_events() {
  InputState& input = state().input;
  Gesture& gesture = state().gesture;
  input.key_presses.clear();
  input.dropped.clear();
  input.close_asked = false;
  input.pointer_delta = Vec2(0);
  input.scroll = 0;
  if (gesture.began && gesture.owner == 0) gesture.owner = kNobody;
  gesture.began = gesture.ended = gesture.became_drag = false;
  state().hover_taken = false;

  if (std::exchange(state().sheet_hidden, false)) return;
  for (const Event& event : state().events.take_frame()) std::visit(EventReader{input, gesture}, event);
  mirror_to_toolkit(input);
}

bool pointer_in_despite_popups(Rect rect) {
  const auto& pointer = state().input.pointer;
  return pointer && pointer_on_this_surface() && rect.intersected(clip_rect()).contains(*pointer);
}

bool pointer_in(Rect rect) {
  const State& gui = state();
  const bool held_elsewhere = gui.gesture.active && gui.gesture.owner != 0;
  const bool under_popups = !gui.popups.empty() && gui.surroundings.popup_depth == 0;
  return !held_elsewhere && !under_popups && pointer_in_despite_popups(rect);
}

Response sense_hover(Rect rect) {
  if (!pointer_in(rect)) return {.rect = rect};
  return {.rect = rect, .hovered = true, .pointer = state().input.pointer};
}

Response interact(Id id, Rect rect, bool enabled) {
  State& gui = state();
  Gesture& gesture = gui.gesture;
  Response response = gui.hover_taken ? Response{.rect = rect} : sense_hover(rect);
  gui.hover_taken |= response.hovered;
  if (!enabled || !gui.surroundings.enabled) return response;
  if (gesture.began && response.hovered) gesture.owner = id;
  if (gesture.owner != id || !(gesture.active || gesture.ended)) return response;

  response.hovered = pointer_in_despite_popups(rect);
  response.pointer = gui.input.pointer;
  response.press_position = gesture.origin;
  response.held = gesture.active;
  response.drag_started = gesture.became_drag;
  response.dragging = gesture.is_drag && gesture.active;
  response.drag_stopped = gesture.is_drag && gesture.ended;
  if (response.dragging)
    response.drag_delta = gesture.became_drag ? *gui.input.pointer - gesture.origin : gui.input.pointer_delta;
  if (gesture.ended && !gesture.is_drag) {
    response.clicked = gesture.button == Button::primary;
    response.double_clicked = response.clicked && gesture.repeats_click;
    response.secondary_clicked = gesture.button == Button::secondary;
  }
  // What a click changes may have been drawn already.
  if (gesture.ended) repaint();
  return response;
}

void offer_hover_text(Id id, const Response& response, std::string_view text) {
  if (!response.hovered || text.empty() || state().gesture.active) return;
  HoverText& hover = state().hover_text;
  if (hover.owner != id) hover = {.owner = id, .since = frame_time()};
  hover.wanted = true;
  const double wait = hover.since + kHoverDelaySeconds - frame_time();
  if (wait > 0) return repaint_after(wait);
  hover.text = text;
}

void tooltip(std::string_view text) { state().hover_text.text = text; }

void draw_hover_text() {
  HoverText& hover = state().hover_text;
  if (!std::exchange(hover.wanted, false)) hover.owner = 0;
  const std::string text = std::exchange(hover.text, {});
  const auto pointer = pointer_position();
  if (text.empty() || !pointer) return;

  Frame frame = theme::kPopupFrame;
  frame.fill = theme::kFaintBackground;
  frame.margin = {10, 7};
  const auto beside_pointer = [&](Vec2 size) {
    const bool fits_below = pointer->y + 24 + size.y < screen_rect().max.y;
    return kept_on_screen(*pointer + Vec2(12, fits_below ? 20 : -10 - size.y), size);
  };
  const Scope box =
      sheet(make_id("tooltip", ""), "tooltip",
            {.layer = Layer::tooltip, .frame = frame, .max_width = kHoverTextWidth, .position = beside_pointer});
  label(text).size(12.5f);
}

void dismiss_popups() {
  State& gui = state();
  if (gui.popups.empty()) return;
  const bool pressed_beside = gui.gesture.began && !pointer_on_layer(Layer::popup);
  if (pressed_beside) gui.gesture.owner = kNobody;
  if (pressed_beside || consume_key(Key::escape)) gui.popups.clear();
  for (OpenPopup& popup : gui.popups) popup.drawn = false;
}

void drop_orphaned_popups() {
  auto& popups = state().popups;
  popups.erase(std::ranges::find(popups, false, &OpenPopup::drawn), popups.end());
}

}  // namespace qeb::gui
